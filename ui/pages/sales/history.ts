// The history filter's periods and the return dialog's arithmetic.
import type { SaleOrder } from "./records";

export type Period = "today" | "yesterday" | "week" | "custom";

export const PERIOD_LABELS: Record<Period, string> = {
  today: "Hôm nay",
  yesterday: "Hôm qua",
  week: "7 ngày gần đây",
  custom: "Chọn ngày",
};

/** A local calendar date as "%Y-%m-%d". */
export function localDate(day: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

function daysBefore(now: Date, days: number): string {
  return localDate(new Date(now.getFullYear(), now.getMonth(), now.getDate() - days));
}

/** The dates a period sets; "custom" keeps the ones given. */
export function periodDates(period: Period, now: Date, current: { fromDate: string; toDate: string }) {
  switch (period) {
    case "today":
      return { fromDate: daysBefore(now, 0), toDate: daysBefore(now, 0) };
    case "yesterday":
      return { fromDate: daysBefore(now, 1), toDate: daysBefore(now, 1) };
    case "week":
      return { fromDate: daysBefore(now, 6), toDate: daysBefore(now, 0) };
    case "custom":
      return current;
  }
}

export const returnable = (item: SaleOrder["items"][number]) => item.quantity - item.returnedQuantity;

export const RETURN_REFUSED = "Chọn hàng cần trả và nhập lý do ít nhất 3 ký tự.";

export function returnSelection(order: SaleOrder, chosen: Readonly<Record<number, number>>) {
  const items = order.items
    .filter((item) => (chosen[item.id] ?? 0) > 0)
    .map((item) => ({ saleOrderItemId: item.id, quantity: chosen[item.id] }));
  const amount = order.items.reduce((sum, item) => sum + (chosen[item.id] ?? 0) * item.unitPrice, 0);
  return { items, amount };
}

/** The return input, or the page's refusal. */
export function returnInput(order: SaleOrder, chosen: Readonly<Record<number, number>>, reason: string) {
  const { items } = returnSelection(order, chosen);
  const note = reason.trim();
  if (items.length === 0 || [...note].length < 3) return { ok: false as const, error: RETURN_REFUSED };
  return { ok: true as const, input: { saleOrderId: order.id, note, items } };
}

/** Numbers the requests so that only the newest answer is used. */
export class LatestRequest {
  private counter = 0;
  next(): () => boolean {
    const mine = ++this.counter;
    return () => mine === this.counter;
  }
}
