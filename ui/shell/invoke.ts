// The one door from the page to the program. Every command and every
// service operation of the desktop shell goes through `invokeCommand`; no
// other file may reach the bridge, which is why its type lives only here.

export type ProgramCommand =
  | "units_list" | "unit_create" | "products_list" | "product_create" | "product_update"
  | "product_adjust_stock" | "products_set_status" | "product_image_read"
  | "sales_products_list" | "sale_drafts_list" | "sale_draft_save" | "sale_draft_delete"
  | "sale_checkout" | "sales_history_list" | "sale_order_get" | "sale_return"
  | "purchase_products_list" | "purchase_create" | "purchase_history_list" | "purchase_get"
  | "debt_accounts_list" | "debt_account_create" | "debt_history_list"
  | "debt_transaction_record" | "debt_balance_adjust"
  | "today_dashboard" | "today_expense_create" | "report_summary"
  | "backups_list" | "backup_create" | "backup_restore"
  | "settings_get" | "settings_store_update" | "settings_printer_update" | "settings_qr_update"
  | "update_runtime_info" | "update_preflight_download" | "update_prepare_install"
  | "update_mark_installing" | "update_mark_install_failed";

/** The shell's own service operations that the page uses. */
export type ServiceOperation =
  | "shell.event.listen" | "shell.event.unlisten"
  | "shell.window.destroy"
  | "shell.app.version"
  | "shell.opener.reveal" | "shell.opener.open"
  | "shell.updater.check" | "shell.updater.download" | "shell.updater.install"
  | "shell.process.restart"
  | "shell.resources.close"
  | "shell.print.page";

export type CommandName = ProgramCommand | ServiceOperation;

type Envelope = { ok: true; value: unknown } | { ok: false; error: unknown };

interface VelmBridge {
  postMessage(message: { name: string; args: string }): Promise<Envelope | undefined>;
}

function bridge(): VelmBridge | undefined {
  const host = window as unknown as { webkit?: { messageHandlers?: { velm?: VelmBridge } } };
  return host.webkit?.messageHandlers?.velm;
}

/** True when the page runs inside the program's window (its bridge is present). */
export function isDesktopShell(): boolean {
  return bridge() !== undefined;
}

export const OUTSIDE_SHELL_MESSAGE = "Chức năng này chỉ dùng được trong ứng dụng VELM Compact.";

/**
 * Calls a command. Resolves with its result; rejects with exactly what the
 * program answered: the error object {code, message} or a plain refusal text.
 */
export async function invokeCommand<T>(name: CommandName, args: Record<string, unknown> = {}): Promise<T> {
  const velm = bridge();
  if (!velm) throw OUTSIDE_SHELL_MESSAGE;
  // The argument travels as text so its key order reaches the decoder intact.
  const envelope = await velm.postMessage({ name, args: JSON.stringify(args) });
  // A reply the program never sent resolves with nothing: a failure, not a success.
  if (!envelope || typeof envelope !== "object") throw undefined;
  if (envelope.ok) return envelope.value as T;
  throw envelope.error;
}

export const FALLBACK_ERROR_MESSAGE = "Không thể xử lý yêu cầu. Vui lòng thử lại.";

/** The text every page shows for a rejected call. */
export function errorMessageOf(failure: unknown): string {
  if (typeof failure === "object" && failure !== null && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === "string") return message;
  }
  if (typeof failure === "string" && failure.trim() !== "") return failure;
  return FALLBACK_ERROR_MESSAGE;
}
