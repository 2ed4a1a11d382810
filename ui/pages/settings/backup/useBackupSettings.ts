// State of the Settings page's backup screens: the list, the busy flag, the
// error and toast, the list view and its filters, and the restore target.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessageOf } from "../../../shell/invoke";
import type { BackupRecord } from "../../../shell/records";
import { announceRestore, runBackupOnce } from "../../../shell/runBackupOnce";
import { useBusyGuard } from "../../../shell/useBusyGuard";
import { formatDateTime } from "../../common/format";
import type { StatusFilter } from "./backupList";
import { listBackups, restoreBackup, revealBackupFile } from "./commands";
import { TOAST_MS, useToast } from "../../../shell/dialog/Notices";

export interface BackupSettingsOptions {
  /** Reloads the rest of the Settings page after a restore or a backup elsewhere. */
  onReloadSettings?: () => void;
}

export function useBackupSettings({ onReloadSettings }: BackupSettingsOptions = {}) {
  const [backups, setBackups] = useState<BackupRecord[]>([]);
  const [error, setError] = useState("");
  const [toast, setToast] = useToast(TOAST_MS.settings);
  const [listOpen, setListOpen] = useState(false);
  const [statusFilter, setStatusFilter] = useState<StatusFilter>("all");
  const [search, setSearch] = useState("");
  const [target, setTarget] = useState<BackupRecord | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  const [groupRequest, setGroupRequest] = useState(0);
  const live = useRef(true);
  const reloadSettings = useRef(onReloadSettings);
  reloadSettings.current = onReloadSettings;

  const reload = useCallback(async () => {
    const rows = await listBackups();
    if (live.current) setBackups(rows);
  }, []);

  useEffect(() => {
    live.current = true;
    reload().catch((failure) => live.current && setError(errorMessageOf(failure)));
    const onCompleted = () => {
      reloadSettings.current?.();
      reload().catch((failure) => live.current && setError(errorMessageOf(failure)));
    };
    const onOpenGroup = () => {
      setListOpen(false);
      setError("");
      setGroupRequest((n) => n + 1);
    };
    window.addEventListener("backup:completed", onCompleted);
    window.addEventListener("settings:backup", onOpenGroup);
    return () => {
      live.current = false;
      window.removeEventListener("backup:completed", onCompleted);
      window.removeEventListener("settings:backup", onOpenGroup);
    };
  }, [reload]);

  const { busy, begin, end } = useBusyGuard(() => setError(""));

  async function backupNow() {
    if (!begin()) return;
    try {
      const record = await runBackupOnce();
      await reload().catch(() => undefined);
      setToast(`Sao lưu thành công lúc ${formatDateTime(record.createdAt)}.`);
    } catch (failure) {
      setError(errorMessageOf(failure));
      await reload().catch(() => undefined);
    } finally {
      end();
    }
  }

  async function reveal(row: BackupRecord) {
    if (row.status !== "success" || row.location === "") return;
    setError("");
    try {
      await revealBackupFile(row.fileName);
    } catch (failure) {
      setError(errorMessageOf(failure));
    }
  }

  function chooseTarget(row: BackupRecord) {
    setTarget(row);
    setConfirmed(false);
  }

  function closeRestore() {
    setTarget(null);
    setConfirmed(false);
    setError("");
  }

  async function restore() {
    if (!target || !confirmed) return;
    if (!begin()) return;
    try {
      await restoreBackup(target.id);
      announceRestore();
      setTarget(null);
      setConfirmed(false);
      setToast("Phục hồi thành công. Dữ liệu đã được cập nhật.");
      reloadSettings.current?.();
      await reload().catch((failure) => setError(errorMessageOf(failure)));
    } catch (failure) {
      setError(errorMessageOf(failure));
    } finally {
      end();
    }
  }

  return {
    backups,
    latest: backups[0] ?? null,
    busy,
    error,
    setError,
    toast,
    setToast,
    listOpen,
    openList: () => setListOpen(true),
    closeList: () => setListOpen(false),
    statusFilter,
    setStatusFilter,
    search,
    setSearch,
    target,
    confirmed,
    setConfirmed,
    chooseTarget,
    closeRestore,
    restore,
    backupNow,
    reveal,
    /** Grows on each "settings:backup": the frame scrolls the group into view. */
    groupRequest,
  };
}

export type BackupSettings = ReturnType<typeof useBackupSettings>;
