import { invokeCommand } from "../../shell/invoke";
import type { CreateExpenseInput, RestoreBackupInput } from "../../shell/records";

export const loadDashboard = () => invokeCommand("today_dashboard");
export const createExpense = (input: CreateExpenseInput) => invokeCommand("today_expense_create", { input });
export const listBackups = () => invokeCommand("backups_list");
export const restoreBackup = (input: RestoreBackupInput) => invokeCommand("backup_restore", { input });
