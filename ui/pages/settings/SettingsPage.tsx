// The Settings page: the group navigation on the left, the chosen group on
// the right. This file holds the frame's state (group, the last AppSettings,
// the fields as typed, loading, saving, error, toast) and settings-save
// (Ctrl+S / Ctrl+Enter, form groups only). SettingsForms.tsx draws the store,
// printer and QR forms over the one settings row; settingsForm.ts holds their
// rules with Vitest tables (fields from a record, the inputs sent, the QR
// refusals and preview, the saved time, the test receipt's lines). The test
// receipt is a PrintArea printed alone on receipt-80.
//
// The backup group and its full list are the backup screens' (backup/):
// useBackupSettings (list, busy, error, toast, list view, filters, restore
// target), BackupSettingsGroup, BackupListView (in place of the whole page
// while open) and RestoreBackupDialog; the restore sends the fixed
// confirmation itself, and "backup:completed" reloads the settings. After a
// restore the page sends "backup:restored" and the shell reads the store's
// name again. Revealing a backup asks shell.opener.reveal for
// backups/<file name>, which the shell confines to the backups folder.
//
// The update group is UpdatePanel.tsx, which only draws the one update store
// (ui/shell/update/updateStore.ts; its pure rules in updateRules.ts: the
// single running operation, the download's counts and percentage, the
// automatic check's 24 hours). A download listens to the shell's events of
// its own channel number until it ends; the install names the downloaded
// package. docs/updates.md describes the flow.
// End to end: settings-page, settings-update and settings-update-auto
// (tests/e2e/).
import { hasTooManyPixels, tooManyPixelsMessage } from "../../shell/pictures/pictureSize";
import { useCallback, useEffect, useRef, useState } from "react";
import { CloudOff, DatabaseBackup, Loader2, Printer, QrCode, RefreshCw, Store, type LucideIcon } from "lucide-react";
import { errorMessageOf } from "../../shell/invoke";
import type { AppSettings } from "../../shell/records";
import { printAfterRender } from "../../shell/print/printPage";
import { useShortcuts } from "../../shell/shortcuts/ShortcutProvider";
import { TOAST_MS, Toast, useToast } from "../../shell/dialog/Notices";
import { useBusyGuard } from "../../shell/useBusyGuard";
import { BackupListView } from "./backup/BackupListView";
import { BackupSettingsGroup } from "./backup/BackupSettingsGroup";
import { useBackupSettings } from "./backup/useBackupSettings";
import { getSettings, savePrinterSettings, saveQrSettings, saveStoreSettings } from "./commands";
import { PrinterGroup, QrGroup, StoreGroup } from "./SettingsForms";
import {
  EMPTY_FIELDS,
  fieldsFromRecord,
  isFormGroup,
  printerInput,
  qrFileRefusal,
  qrInput,
  settingsGroups,
  storeInput,
  testReceipt,
  type SettingsFields,
  type SettingsGroupId,
} from "./settingsForm";
import { TEST_RECEIPT_ID, TestReceipt } from "./TestReceipt";
import { UpdatePanel } from "./UpdatePanel";
import "../endOfDay.css";
import "./settings.css";

export interface SettingsPageProps {
  onStoreNameChange: (name: string) => void;
}

const GROUP_ICONS: Record<SettingsGroupId, LucideIcon> = {
  store: Store,
  printer: Printer,
  qr: QrCode,
  backup: DatabaseBackup,
  update: RefreshCw,
};


export function SettingsPage({ onStoreNameChange }: SettingsPageProps) {
  const [group, setGroup] = useState<SettingsGroupId>("store");
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [fields, setFields] = useState<SettingsFields>(EMPTY_FIELDS);
  const [loading, setLoading] = useState(true);
  const { busy: saving, begin, end } = useBusyGuard();
  const [error, setError] = useState("");
  const [toast, setToast] = useToast(TOAST_MS.settings);
  const [receiptShown, setReceiptShown] = useState(false);
  const live = useRef(true);
  const form = useRef<HTMLFormElement>(null);
  const storeNameChange = useRef(onStoreNameChange);
  storeNameChange.current = onStoreNameChange;

  const apply = useCallback((record: AppSettings) => {
    setSettings(record);
    setFields(fieldsFromRecord(record));
  }, []);

  const load = useCallback(async () => {
    setLoading(true);
    setError("");
    try {
      const record = await getSettings();
      if (live.current) apply(record);
    } catch (failure) {
      if (live.current) setError(errorMessageOf(failure));
    } finally {
      if (live.current) setLoading(false);
    }
  }, [apply]);

  const backup = useBackupSettings({ onReloadSettings: () => void load() });

  useEffect(() => {
    live.current = true;
    void load();
    const openBackup = () => setGroup("backup");
    const openUpdate = () => setGroup("update");
    window.addEventListener("settings:backup", openBackup);
    window.addEventListener("settings:update", openUpdate);
    return () => {
      live.current = false;
      window.removeEventListener("settings:backup", openBackup);
      window.removeEventListener("settings:update", openUpdate);
    };
  }, [load]);

  const change = useCallback((patch: Partial<SettingsFields>) => setFields((f) => ({ ...f, ...patch })), []);

  async function save() {
    if (!isFormGroup(group) || !begin()) return;
    setError("");
    try {
      if (group === "store") {
        const record = await saveStoreSettings(storeInput(fields));
        storeNameChange.current(record.storeName);
        apply(record);
        setToast("Đã lưu thông tin cửa hàng.");
      } else if (group === "printer") {
        apply(await savePrinterSettings(printerInput(fields)));
        setToast("Đã lưu cấu hình máy in.");
      } else {
        apply(await saveQrSettings(qrInput(fields)));
        setToast("Đã lưu QR chuyển khoản.");
      }
    } catch (failure) {
      if (live.current) setError(errorMessageOf(failure));
    } finally {
      end();
    }
  }

  async function chooseQrFile(file: File | undefined) {
    if (!file) return;
    const refusal = qrFileRefusal(file.size, file.type);
    if (refusal) {
      setError(refusal);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    // Refused before any preview: a picture above the limit is never decoded.
    const tooLarge = hasTooManyPixels(bytes);
    if (tooLarge) {
      setError(tooManyPixelsMessage(tooLarge, true));
      return;
    }
    setError("");
    change({ qrBytes: bytes, qrType: file.type as SettingsFields["qrType"], removeQr: false });
  }

  function testPrint() {
    setReceiptShown(true);
    printAfterRender({ paper: "receipt-80", elementId: TEST_RECEIPT_ID }).catch(
      (failure) => live.current && setError(errorMessageOf(failure)),
    );
  }

  function chooseGroup(id: SettingsGroupId) {
    setGroup(id);
    setError("");
  }

  useShortcuts([
    {
      id: "settings-save",
      keys: ["Ctrl+S", "Ctrl+Enter"],
      label: "Lưu nhóm cài đặt hiện tại",
      section: "Cài đặt",
      enabled: isFormGroup(group) && !backup.listOpen && !saving,
      allowInEditable: true,
      handler: () => form.current?.requestSubmit(),
    },
  ]);

  if (backup.listOpen) return <BackupListView backup={backup} />;

  if (loading && !settings && !error) {
    return (
      <section className="settings-page settings-loading" aria-busy="true" data-testid="settings-loading">
        <Loader2 size={28} className="spin" aria-hidden="true" />
        <strong>Đang tải cài đặt...</strong>
        <small>Dữ liệu được đọc trực tiếp từ máy này.</small>
      </section>
    );
  }

  const formProps = { fields, settings, saving, onChange: change, onSubmit: () => void save(), formRef: form };
  return (
    <section className="settings-page" aria-label="Cài đặt" data-page="settings">
      <div className="settings-offline-banner">
        <CloudOff size={20} aria-hidden="true" />
        <div>
          <strong>Dữ liệu và thiết lập chỉ lưu trên máy này</strong>
          <small>Ứng dụng hoạt động offline, không gửi thông tin cửa hàng lên cloud.</small>
        </div>
        <span className="settings-offline-mark">Đang hoạt động offline</span>
      </div>
      <div className="settings-layout">
        <nav className="settings-nav" aria-label="Nhóm cài đặt">
          {settingsGroups.map((g) => {
            const Icon = GROUP_ICONS[g.id];
            return (
              <button
                key={g.id}
                type="button"
                className={g.id === group ? "settings-nav-item is-current" : "settings-nav-item"}
                aria-current={g.id === group ? "page" : undefined}
                data-group={g.id}
                onClick={() => chooseGroup(g.id)}
              >
                <Icon size={18} aria-hidden="true" />
                <span>
                  <strong>{g.label}</strong>
                  <small>{g.detail}</small>
                </span>
              </button>
            );
          })}
        </nav>
        <div className="settings-content" data-group={group}>
          {group === "store" && <StoreGroup {...formProps} />}
          {group === "printer" && <PrinterGroup {...formProps} onTestPrint={testPrint} />}
          {group === "qr" && (
            <QrGroup
              {...formProps}
              onChooseFile={(file) => void chooseQrFile(file)}
              onRemovePicture={() => change({ qrBytes: new Uint8Array(0), qrType: "", removeQr: true })}
            />
          )}
          {group === "backup" && <BackupSettingsGroup backup={backup} />}
          {group === "update" && <UpdatePanel />}
          {error && (
            <p className="settings-error" role="alert" data-testid="settings-error">
              {error}
            </p>
          )}
        </div>
      </div>
      {toast && <Toast text={toast} onClose={() => setToast("")} />}
      {receiptShown && <TestReceipt receipt={testReceipt(fields)} />}
    </section>
  );
}
