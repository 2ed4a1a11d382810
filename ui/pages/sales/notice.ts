// The page's one error text, and the open order whose saving it speaks for:
// a message about an order's line goes once that order saves. A refused
// automatic save has a notice of its own (saveProblemText), which no other
// message replaces and which stays until that order saves again.
import { lineProblem } from "./cart";
import type { OpenOrder } from "./records";

export interface Notice {
  text: string;
  /** The open order whose next successful save removes the cause; null for any other message. */
  orderId: string | null;
}

export const NO_NOTICE: Notice = { text: "", orderId: null };

export const pageNotice = (text: string): Notice => ({ text, orderId: null });

/** A message about an invalid line of an open order, whose cause goes when the order saves. */
export const lineNotice = (text: string, orderId: string): Notice => ({ text, orderId });

/**
 * What a refused automatic save of an order says: the line at fault, named as
 * the page finds it, else the command's own message (a phone with letters).
 */
export function saveProblemText(order: OpenOrder, message: string, nameOf: (productId: number) => string): string {
  return `Chưa lưu được ${order.label}: ${lineProblem(order.items, nameOf) ?? message}`;
}

export function afterSave(notice: Notice, order: OpenOrder): Notice {
  return notice.orderId === order.id ? NO_NOTICE : notice;
}
