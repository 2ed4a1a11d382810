// Money rules of the payment: quick cash amounts, the rounded amount, the
// change due, and the checks before a review or a checkout.
import { hasInvalidLine, orderTotal } from "./cart";
import type { OpenOrder, PaymentMethod } from "./records";

const ROUNDINGS = [10_000, 50_000, 100_000, 500_000];

/** The total and the total rounded up to 10k, 50k, 100k and 500k: distinct, ascending, at most four. */
export function quickAmounts(total: number): number[] {
  if (total <= 0) return [];
  const amounts = [total, ...ROUNDINGS.map((step) => Math.ceil(total / step) * step)];
  return [...new Set(amounts)].filter((amount) => amount >= total).sort((a, b) => a - b).slice(0, 4);
}

/** The first quick amount above the total, else the total. */
export function roundedAmount(total: number): number {
  return quickAmounts(total).find((amount) => amount > total) ?? total;
}

export type Balance = { kind: "short" | "change"; amount: number };

export function cashBalance(total: number, received: number): Balance {
  return received < total ? { kind: "short", amount: total - received } : { kind: "change", amount: received - total };
}

export const METHOD_LABELS: Record<PaymentMethod, string> = {
  cash: "Tiền mặt",
  transfer: "Chuyển khoản",
  debt: "Ghi nợ",
};

export const METHOD_KEYS: Record<PaymentMethod, string> = { cash: "F8", transfer: "F9", debt: "F10" };

/** Where the active order's money and quantity fields stand: the cart, the checkout panel and the payment review. */
export const ORDER_FIELDS = ".sales-counter, #sales-payment-review";

export const NO_LINES = "Đơn hàng chưa có sản phẩm.";
export const INVALID_LINES = "Vui lòng sửa số lượng và giá bán chưa hợp lệ trước khi thanh toán.";
export const NO_BANK = "Chưa cấu hình tài khoản nhận tiền trong Cài đặt.";
export const CASH_SHORT = "Tiền khách đưa chưa đủ để hoàn tất đơn.";
export const DEBT_NEEDS_NAME = "Vui lòng nhập tên khách khi bán ghi nợ.";

/** Why the review cannot open for the method, or null. */
export function reviewRefusal(order: OpenOrder, method: PaymentMethod, bankName: string | undefined): string | null {
  if (order.items.length === 0) return NO_LINES;
  if (hasInvalidLine(order)) return INVALID_LINES;
  if (method === "transfer" && !bankName) return NO_BANK;
  return null;
}

/** Why the order cannot be completed as it stands, or null. */
export function checkoutRefusal(order: OpenOrder): string | null {
  if (order.items.length === 0) return NO_LINES;
  if (hasInvalidLine(order)) return INVALID_LINES;
  if (order.paymentMethod === "cash" && order.cashReceived < orderTotal(order)) return CASH_SHORT;
  if (order.paymentMethod === "debt" && order.customerName.trim() === "") return DEBT_NEEDS_NAME;
  return null;
}
