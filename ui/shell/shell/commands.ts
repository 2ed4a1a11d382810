import { invokeCommand } from "../invoke";
import type { AppSettings, BackupRecord } from "../records";

export const getSettings = () => invokeCommand<AppSettings>("settings_get");
export const listBackups = () => invokeCommand<BackupRecord[]>("backups_list");
export const revealPath = (path: string) => invokeCommand<null>("shell.opener.reveal", { paths: [path] });
