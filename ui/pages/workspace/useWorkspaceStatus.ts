// The Workspace page's reads: settings, the newest backup row, the version and
// the online flag. Failures keep the waiting texts; late answers are dropped.
import { useEffect, useState } from "react";
import { invokeCommand, isDesktopShell } from "../../shell/invoke";
import type { AppSettings, BackupRecord } from "../../shell/records";

/** The version compiled into the page, until the shell answers. */
export const COMPILED_VERSION = "0.1.5";

export function useWorkspaceStatus() {
  const [online, setOnline] = useState(() => navigator.onLine);
  const [version, setVersion] = useState(COMPILED_VERSION);
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [latestBackup, setLatestBackup] = useState<BackupRecord | null>(null);

  useEffect(() => {
    let live = true;
    const load = () => {
      invokeCommand("settings_get").then((answer) => live && setSettings(answer), () => undefined);
      invokeCommand("backups_list").then((rows) => live && setLatestBackup(rows[0] ?? null), () => undefined);
    };
    load();
    if (isDesktopShell()) invokeCommand("shell.app.version").then((text) => live && setVersion(text), () => undefined);
    const goOnline = () => setOnline(true);
    const goOffline = () => setOnline(false);
    window.addEventListener("backup:completed", load);
    window.addEventListener("online", goOnline);
    window.addEventListener("offline", goOffline);
    return () => {
      live = false;
      window.removeEventListener("backup:completed", load);
      window.removeEventListener("online", goOnline);
      window.removeEventListener("offline", goOffline);
    };
  }, []);

  return { online, version, settings, latestBackup };
}
