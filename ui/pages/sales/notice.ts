// The page's one error text, and the open order whose saving it speaks for:
// a message about an order's save goes once that order saves, and a refusal
// of a line the page has already described does not replace that description.
import { hasInvalidLine } from "./cart";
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

export function afterSaveFailure(notice: Notice, order: OpenOrder, text: string): Notice {
  // The page named the line (a price left empty, say); the save only says the lines are not valid.
  if (notice.text !== "" && notice.orderId === order.id && hasInvalidLine(order)) return notice;
  return { text, orderId: order.id };
}

export function afterSave(notice: Notice, order: OpenOrder): Notice {
  return notice.orderId === order.id ? NO_NOTICE : notice;
}
