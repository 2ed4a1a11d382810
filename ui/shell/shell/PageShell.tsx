// The frame of the whole interface: sidebar, top bar, update banner, the
// current page, the close confirmation and the two global toasts. It owns
// the global shortcuts and the window's close request.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessageOf, isDesktopShell } from "../invoke";
import type { PageId } from "../records";
import { useShortcutContext, useShortcutHelp, useShortcuts } from "../shortcuts/ShortcutProvider";
import type { ShortcutDefinition } from "../shortcuts/registry";
import {
  autoCheckForUpdate,
  initUpdateFlow,
  runScheduledUpdate,
  scheduleUpdateOnClose,
  useUpdateFlow,
} from "../update/updateStore";
import { flushOpenOrders } from "../openOrderFlush";
import { BACKUP_RESTORED_EVENT, runBackupOnce } from "../runBackupOnce";
import { formatTimeOfDay } from "../format";
import { ToastPlace } from "../dialog/Notices";
import { useScannedWhilePrinting } from "../print/useScannedWhilePrinting";
import { CLOSE_DIALOG_OWNER, CloseDialog } from "./CloseDialog";
import { getSettings, listBackups, revealBackupFile } from "./commands";
import { PAGE_REGISTRY, PAGES, type PageServices, type SalesView } from "./pageRegistry";
import { Sidebar } from "./Sidebar";
import { Toasts } from "./Toasts";
import { Topbar } from "./Topbar";
import { UpdateBanner } from "./UpdateBanner";
import { updateIndicationShown } from "./updateIndication";

const AUTO_CHECK_DELAY_MS = 15_000;
const SCAN_NOT_ADDED = "Mã vạch quét khi hộp thoại in đang mở chưa được thêm vào đơn: ";
const CLOSE_FLUSH_LIMIT_MS = 5_000;

export function PageShell() {
  const [current, setCurrent] = useState<PageId>("sales");
  const [salesView, setSalesView] = useState<SalesView>("checkout");
  const [storeName, setStoreName] = useState("Cửa hàng ABC");
  const [success, setSuccess] = useState("");
  const [error, setError] = useState("");
  const [closeOpen, setCloseOpen] = useState(false);
  const backupRunning = useRef(false);
  const closing = useRef(false);
  const update = useUpdateFlow();
  const openHelp = useShortcutHelp();
  const page = PAGE_REGISTRY[current];
  useShortcutContext(page.title);

  useEffect(() => {
    let mounted = true;
    const readStoreName = () =>
      getSettings().then(
        (settings) => mounted && setStoreName(settings.storeName),
        () => undefined, // the name shown stays
      );
    void readStoreName();
    // A restored database brings its own store name.
    window.addEventListener(BACKUP_RESTORED_EVENT, readStoreName);
    void initUpdateFlow();
    const timer = window.setTimeout(() => void autoCheckForUpdate(), AUTO_CHECK_DELAY_MS);
    return () => {
      mounted = false;
      window.removeEventListener(BACKUP_RESTORED_EVENT, readStoreName);
      window.clearTimeout(timer);
    };
  }, []);

  useEffect(() => {
    if (update.phase === "error" && update.error !== "") setError(update.error);
  }, [update.phase, update.error]);

  // The counter adds what was scanned while a print dialog was open; away
  // from it the codes are named, not lost without a word.
  useScannedWhilePrinting((code) => {
    if (current !== "sales") setError((shown) => (shown.startsWith(SCAN_NOT_ADDED) ? `${shown}, ${code}` : SCAN_NOT_ADDED + code));
  });

  useEffect(() => {
    if (!isDesktopShell()) return;
    let active = true;
    let unlisten: (() => void) | null = null;
    import("../window")
      .then((service) => service.listenCloseRequested(() => setCloseOpen(true)))
      .then(
        (stop) => {
          if (active) unlisten = stop;
          else stop(); // subscribed after unmounting
        },
        () => undefined, // without the subscription the window closes as usual
      );
    return () => {
      active = false;
      unlisten?.();
    };
  }, []);

  /** Saves the open orders, then switches; a failed save keeps the page. */
  const navigateTo = useCallback(async (id: PageId): Promise<boolean> => {
    try {
      await flushOpenOrders();
    } catch {
      return false;
    }
    if (id === "sales") setSalesView("checkout");
    setCurrent(id);
    return true;
  }, []);

  const openSettingsGroup = useCallback(
    async (eventName: "settings:update" | "settings:backup") => {
      if (await navigateTo("settings")) window.setTimeout(() => window.dispatchEvent(new Event(eventName)), 0);
    },
    [navigateTo],
  );
  const onOpenUpdateSettings = useCallback(() => void openSettingsGroup("settings:update"), [openSettingsGroup]);
  const onOpenBackupSettings = useCallback(() => void openSettingsGroup("settings:backup"), [openSettingsGroup]);

  const onOpenBackupFolder = useCallback(async () => {
    try {
      const latest = (await listBackups()).find((record) => record.status === "success");
      if (!latest) {
        onOpenBackupSettings();
        return;
      }
      await revealBackupFile(latest.fileName);
    } catch (failure) {
      setError(errorMessageOf(failure));
    }
  }, [onOpenBackupSettings]);

  async function backupNow() {
    if (backupRunning.current) return;
    backupRunning.current = true;
    setError("");
    try {
      const record = await runBackupOnce();
      setSuccess(`Sao lưu thành công lúc ${formatTimeOfDay(record.createdAt)}.`);
    } catch (failure) {
      setError(errorMessageOf(failure));
    } finally {
      backupRunning.current = false;
    }
  }

  const updateVariant = update.scheduledOnExit && update.phase === "ready";

  async function confirmClose() {
    if (closing.current) return;
    closing.current = true;
    try {
      if (updateVariant) {
        setCloseOpen(false);
        // A failure ends in the update state, whose error reaches the toast.
        await runScheduledUpdate().catch(() => undefined);
        return;
      }
      setCloseOpen(false);
      let timer = 0;
      await Promise.race([
        flushOpenOrders().catch(() => undefined),
        new Promise((resolve) => (timer = window.setTimeout(resolve, CLOSE_FLUSH_LIMIT_MS))),
      ]);
      window.clearTimeout(timer);
      if (isDesktopShell()) {
        const service = await import("../window");
        await service.destroyCurrentWindow();
      } else {
        setSuccess("Trình duyệt không cho phép ứng dụng tự đóng tab này.");
      }
    } catch (failure) {
      setCloseOpen(false);
      setError(errorMessageOf(failure));
    } finally {
      closing.current = false;
    }
  }

  const shortcuts: ShortcutDefinition[] = [
    { id: "help", keys: "F1", label: "Mở hướng dẫn phím tắt", section: "Chung", handler: openHelp, allowInEditable: true },
    ...PAGES.map(
      (p): ShortcutDefinition => ({
        id: `navigate-${p.id}`,
        keys: p.shortcut,
        label: p.title,
        section: "Điều hướng",
        handler: () => navigateTo(p.id),
        allowInEditable: true,
      }),
    ),
    { id: "backup", keys: "Ctrl+Shift+B", label: "Sao lưu ngay", section: "Chung", handler: backupNow, allowInEditable: true },
    {
      id: "request-close",
      keys: "Alt+F4",
      label: "Đóng ứng dụng (có xác nhận)",
      section: "Chung",
      handler: () => setCloseOpen(true),
      allowInEditable: true,
      allowInDialog: true,
      priority: 200,
    },
    {
      id: "cancel-close",
      keys: "Esc",
      label: "Quay lại / đóng hộp thoại",
      section: "Chung",
      handler: () => setCloseOpen(false),
      enabled: closeOpen,
      allowInEditable: true,
      allowInDialog: true,
      priority: 300,
      showInHelp: false,
      owner: CLOSE_DIALOG_OWNER,
    },
  ];
  // The help lists the page's own keys first, then these.
  useShortcuts(shortcuts.map((d) => ({ ...d, global: true })));

  const [toastPlace, setToastPlace] = useState<HTMLElement | null>(null);
  const pageServices: PageServices = {
    salesView,
    showPage: (id, view) => {
      if (view) setSalesView(view);
      setCurrent(id);
    },
    navigateTo: (id) => void navigateTo(id),
    openHelp,
    openUpdateSettings: onOpenUpdateSettings,
    openBackupSettings: onOpenBackupSettings,
    openBackupFolder: () => void onOpenBackupFolder(),
    setStoreName,
  };

  return (
    <div className="app-shell">
      <Sidebar current={current} storeName={storeName} onNavigate={(id) => void navigateTo(id)} />
      <div className="app-main">
        <Topbar
          current={current}
          update={update}
          onOpenUpdateSettings={onOpenUpdateSettings}
          onOpenBackupSettings={onOpenBackupSettings}
          onOpenHelp={openHelp}
        />
        {updateIndicationShown(update) && (
          <UpdateBanner
            update={update}
            onOpenUpdateSettings={onOpenUpdateSettings}
            onScheduleUpdate={() => void scheduleUpdateOnClose()}
          />
        )}
        <main className={current === "workspace" ? "workspace own-scrollbar" : "workspace product-workspace own-scrollbar"}>
          <ToastPlace.Provider value={toastPlace}>{page.render(pageServices)}</ToastPlace.Provider>
        </main>
      </div>
      {closeOpen && (
        <CloseDialog
          updateVariant={updateVariant}
          targetVersion={update.targetVersion}
          onCancel={() => setCloseOpen(false)}
          onConfirm={() => void confirmClose()}
        />
      )}
      <Toasts
        success={success}
        error={error}
        onClearSuccess={() => setSuccess("")}
        onClearError={() => setError("")}
        pageToasts={setToastPlace}
      />
    </div>
  );
}
