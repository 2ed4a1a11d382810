import { invokeCommand } from "../invoke";

export const getSettings = () => invokeCommand("settings_get");
export const listBackups = () => invokeCommand("backups_list");
export const revealPath = (path: string) => invokeCommand("shell.opener.reveal", { paths: [path] });
