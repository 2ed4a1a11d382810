import { invokeCommand } from "../invoke";

export const getSettings = () => invokeCommand("settings_get");
export const listBackups = () => invokeCommand("backups_list");
/**
 * Shows a backup file in the file manager by its stored name: the shell finds
 * it inside the backups folder (never by the row's stored location).
 */
export const revealBackupFile = (fileName: string) => invokeCommand("shell.opener.reveal", { paths: [`backups/${fileName}`] });
