// The Today page's two reads: the dashboard and the backup list, reloaded on
// "backup:completed"; answers that arrive after the page was left are dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessageOf } from "../../shell/invoke";
import type { BackupRecord, TodayDashboard } from "../../shell/records";
import { listBackups, loadDashboard } from "./commands";
import { isRestorable } from "./labels";

/** The selection stays while its row is listed, else the newest restorable row, else none. */
export function keepSelection(selected: number | null, rows: readonly BackupRecord[]): number | null {
  if (selected !== null && rows.some((row) => row.id === selected)) return selected;
  return rows.find(isRestorable)?.id ?? null;
}

export function useTodayData(setError: (message: string) => void) {
  const [dashboard, setDashboard] = useState<TodayDashboard | null>(null);
  const [backups, setBackups] = useState<BackupRecord[]>([]);
  const [selected, setSelected] = useState<number | null>(null);
  const [loading, setLoading] = useState(true);
  const mounted = useRef(true);

  const reloadDashboard = useCallback(async () => {
    setLoading(true);
    try {
      const answer = await loadDashboard();
      if (!mounted.current) return;
      setDashboard(answer);
      setError("");
    } catch (failure) {
      if (mounted.current) setError(errorMessageOf(failure));
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, [setError]);

  const reloadBackups = useCallback(async () => {
    try {
      const rows = await listBackups();
      if (!mounted.current) return;
      setBackups(rows);
      setSelected((current) => keepSelection(current, rows));
    } catch (failure) {
      if (mounted.current) setError(errorMessageOf(failure));
    }
  }, [setError]);

  useEffect(() => {
    mounted.current = true;
    void reloadDashboard();
    const onCompleted = () => {
      void reloadDashboard();
      void reloadBackups();
    };
    window.addEventListener("backup:completed", onCompleted);
    return () => {
      mounted.current = false;
      window.removeEventListener("backup:completed", onCompleted);
    };
  }, [reloadDashboard, reloadBackups]);

  return { dashboard, backups, selected, setSelected, loading, reloadDashboard, reloadBackups };
}
