// Every name `invokeCommand` accepts, with the argument object it sends and
// the result the program answers with. The result type follows from the
// name, so a caller cannot pick a wrong one; a new command is one line here.
import type {
  AdjustDebtBalanceInput,
  AppSettings,
  BackupRecord,
  CheckoutInput,
  CreateDebtAccountInput,
  CreateExpenseInput,
  CreateProductInput,
  CreatePurchaseInput,
  DebtAccount,
  DebtAccountFilter,
  DebtHistoryFilter,
  DebtTransaction,
  Expense,
  PaperSetup,
  PrintOutcome,
  PrinterSettingsInput,
  Product,
  ProductImageData,
  ProductStatusInput,
  PurchaseHistoryFilter,
  PurchaseProduct,
  PurchaseReceipt,
  PurchaseReceiptSummary,
  QrSettingsInput,
  RecordDebtTransactionInput,
  ReportFilter,
  ReportSummary,
  RestoreBackupInput,
  SaleDraft,
  SaleDraftInput,
  SaleHistoryFilter,
  SaleOrder,
  SaleOrderSummary,
  SaleProduct,
  SaleReturnInput,
  StockAdjustmentInput,
  StoreSettingsInput,
  TodayDashboard,
  UpdateHandle,
  UpdateJournal,
  UpdatePreflight,
  UpdatePreparation,
  UpdateRuntimeInfo,
  UpdateProductInput,
} from "./records";

/** A command that takes no argument; the page still sends an empty object. */
type NoArgs = Record<string, never>;

/** The program's 40 commands: arguments in camelCase, the result as the program writes it. */
export interface ProgramCommands {
  units_list: { args: NoArgs; result: string[] };
  unit_create: { args: { name: string }; result: string };
  products_list: { args: NoArgs; result: Product[] };
  product_create: { args: { input: CreateProductInput }; result: Product };
  product_update: { args: { input: UpdateProductInput }; result: Product };
  product_adjust_stock: { args: { input: StockAdjustmentInput }; result: Product };
  products_set_status: { args: { input: ProductStatusInput }; result: null };
  product_image_read: { args: { imageId: number }; result: ProductImageData };

  sales_products_list: { args: NoArgs; result: SaleProduct[] };
  sale_drafts_list: { args: NoArgs; result: SaleDraft[] };
  sale_draft_save: { args: { input: SaleDraftInput }; result: null };
  sale_draft_delete: { args: { draftId: string }; result: null };
  sale_checkout: { args: { input: CheckoutInput }; result: SaleOrder };
  sales_history_list: { args: { filter: SaleHistoryFilter }; result: SaleOrderSummary[] };
  sale_order_get: { args: { orderId: number }; result: SaleOrder };
  sale_return: { args: { input: SaleReturnInput }; result: SaleOrder };

  purchase_products_list: { args: NoArgs; result: PurchaseProduct[] };
  purchase_products_version: { args: NoArgs; result: string };
  purchase_create: { args: { input: CreatePurchaseInput }; result: PurchaseReceipt };
  purchase_history_list: { args: { filter: PurchaseHistoryFilter }; result: PurchaseReceiptSummary[] };
  purchase_get: { args: { receiptId: number }; result: PurchaseReceipt };

  debt_accounts_list: { args: { filter: DebtAccountFilter }; result: DebtAccount[] };
  debt_account_create: { args: { input: CreateDebtAccountInput }; result: DebtAccount };
  debt_history_list: { args: { filter: DebtHistoryFilter }; result: DebtTransaction[] };
  debt_transaction_record: { args: { input: RecordDebtTransactionInput }; result: DebtTransaction };
  debt_balance_adjust: { args: { input: AdjustDebtBalanceInput }; result: DebtTransaction };

  today_dashboard: { args: NoArgs; result: TodayDashboard };
  today_expense_create: { args: { input: CreateExpenseInput }; result: Expense };
  report_summary: { args: { filter: ReportFilter }; result: ReportSummary };
  backups_list: { args: NoArgs; result: BackupRecord[] };
  backup_create: { args: NoArgs; result: BackupRecord };
  backup_restore: { args: { input: RestoreBackupInput }; result: BackupRecord };

  settings_get: { args: NoArgs; result: AppSettings };
  settings_store_update: { args: { input: StoreSettingsInput }; result: AppSettings };
  settings_printer_update: { args: { input: PrinterSettingsInput }; result: AppSettings };
  settings_qr_update: { args: { input: QrSettingsInput }; result: AppSettings };

  update_runtime_info: { args: NoArgs; result: UpdateRuntimeInfo };
  update_preflight_download: { args: NoArgs; result: UpdatePreflight };
  update_prepare_install: { args: { targetVersion: string }; result: UpdatePreparation };
  update_mark_installing: { args: { targetVersion: string }; result: UpdateJournal };
  update_mark_install_failed: { args: { targetVersion: string; errorMessage: string }; result: UpdateJournal };
}

/** The desktop shell's own service operations that the page uses. */
export interface ServiceOperations {
  "shell.event.listen": { args: { event: string; target: string }; result: number };
  "shell.event.unlisten": { args: { event: string; eventId: number }; result: null };
  "shell.window.destroy": { args: { label: string }; result: null };
  "shell.app.version": { args: NoArgs; result: string };
  "shell.opener.reveal": { args: { paths: [string] }; result: null };
  "shell.opener.open": { args: { url: string }; result: null };
  "shell.updater.check": { args: { timeout: number }; result: UpdateHandle | null };
  /** With `onEvent`, progress arrives as "velm:shell-channel" window events of that number. */
  "shell.updater.download": { args: { rid: number; timeout: number; onEvent?: number }; result: { rid: number } | null };
  "shell.updater.install": { args: { rid: number; bytesRid?: number }; result: null };
  "shell.process.restart": { args: NoArgs; result: null };
  "shell.resources.close": { args: { rid: number }; result: null };
  "shell.print.page": { args: { paper: PaperSetup; elementId?: string }; result: PrintOutcome };
}

type CommandTable = ProgramCommands & ServiceOperations;

export type ProgramCommand = keyof ProgramCommands;
export type ServiceOperation = keyof ServiceOperations;
export type CommandName = keyof CommandTable;
export type CommandArgs<N extends CommandName> = CommandTable[N]["args"];
export type CommandResult<N extends CommandName> = CommandTable[N]["result"];
