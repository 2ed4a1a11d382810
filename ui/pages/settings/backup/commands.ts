import { invokeCommand } from "../../../shell/invoke";

export const listBackups = () => invokeCommand("backups_list");
export const restoreBackup = (backupId: number) =>
  // The ticked box is the confirmation here; the page supplies the fixed text.
  invokeCommand("backup_restore", { input: { backupId, confirmation: "PHỤC HỒI" } });
export { revealBackupFile } from "../../../shell/shell/commands";
