import { describe, expect, it } from "vitest";
import { formatDateTime, formatMoney, statusLabel } from "./format";
import { LatestRequest, RETURN_REFUSED, periodDates, returnInput, returnSelection } from "./history";
import type { SaleOrder } from "./records";

describe("periods", () => {
  const now = new Date(2026, 0, 3, 10, 0); // 3 January 2026, local
  const custom = { fromDate: "2025-05-01", toDate: "2025-05-09" };
  it.each([
    ["today", "2026-01-03", "2026-01-03"],
    ["yesterday", "2026-01-02", "2026-01-02"],
    ["week", "2025-12-28", "2026-01-03"],
    ["custom", "2025-05-01", "2025-05-09"],
  ] as const)("%s", (period, fromDate, toDate) => {
    expect(periodDates(period, now, custom)).toEqual({ fromDate, toDate });
  });
});

describe("labels", () => {
  it.each([
    [() => formatMoney(120_500), "120.500 đ"],
    [() => formatDateTime("2026-12-16T09:05:12.345"), "16/12/2026 09:05"],
    [() => statusLabel("returned"), "Đã trả toàn bộ"],
    [() => statusLabel("partial_return"), "Đã trả một phần"],
    [() => statusLabel("completed"), "Đã hoàn tất"],
  ])("%#", (make, text) => {
    expect(make()).toBe(text);
  });
});

const order: SaleOrder = {
  id: 7, code: "DH-000007", customerName: "", customerPhone: "", note: "", total: 0, paymentMethod: "cash",
  cashReceived: 0, changeDue: 0, status: "completed", createdAt: "2026-01-03T10:00:00.000",
  items: [
    { id: 11, productId: 1, productName: "A", productCode: "A", unit: "cái", quantity: 5, unitPrice: 2_000, lineTotal: 10_000, returnedQuantity: 2 },
    { id: 12, productId: 2, productName: "B", productCode: "B", unit: "cái", quantity: 1, unitPrice: 9_000, lineTotal: 9_000, returnedQuantity: 0 },
  ],
};

describe("returns", () => {
  it("sends only the chosen lines and sums their amount", () => {
    expect(returnSelection(order, { 11: 3, 12: 0 })).toEqual({ items: [{ saleOrderItemId: 11, quantity: 3 }], amount: 6_000 });
    expect(returnInput(order, { 11: 1 }, "  hàng lỗi ")).toEqual({
      ok: true, input: { saleOrderId: 7, note: "hàng lỗi", items: [{ saleOrderItemId: 11, quantity: 1 }] },
    });
  });

  it.each([
    ["nothing chosen", {}, "hàng lỗi"],
    ["two letters", { 11: 1 }, "ab"],
    ["blanks", { 11: 1 }, "     "],
  ])("refuses %s", (_label, chosen, reason) => {
    expect(returnInput(order, chosen, reason)).toEqual({ ok: false, error: RETURN_REFUSED });
  });

  it("only the newest request counts", () => {
    const requests = new LatestRequest();
    const first = requests.next();
    const second = requests.next();
    expect([first(), second()]).toEqual([false, true]);
  });
});
