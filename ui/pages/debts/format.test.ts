import { describe, expect, it, vi } from "vitest";
import type { DebtTransactionType } from "../../shell/records";
import { describeDebtEntry, formatDebtDate, formatDebtDateTime, formatDebtMoney, voucherCode } from "./format";

describe("debt formats", () => {
  // The grouping's cases are the shared formatter's; the page's part is its unit.
  it("money is written in ₫", () => expect(formatDebtMoney(120500)).toBe("120.500 ₫"));

  it.each([
    ["", "Chưa có giao dịch"],
    ["2026-12-16 14:05:09", "14:05 16/12/2026"],
    ["2026-12-16T14:05:09.123", "14:05 16/12/2026"],
    ["not a time", "not a time"],
  ])("date and time of %j", (stamp, text) => expect(formatDebtDateTime(stamp)).toBe(text));

  // The formats are made when the module loads: it is loaded anew under the zone.
  it.each([
    ["Asia/Ho_Chi_Minh", "2026-12-16T14:05:09.000Z", "21:05 16/12/2026"],
    ["Asia/Ho_Chi_Minh", "2026-12-16T20:30:00Z", "03:30 17/12/2026"],
    ["America/New_York", "2026-12-16T02:15:00Z", "21:15 15/12/2026"],
  ])("in %s the UTC stamp %j reads %j", async (zone, stamp, text) => {
    vi.stubEnv("TZ", zone);
    try {
      vi.resetModules();
      const zoned = await import("./format");
      expect(zoned.formatDebtDateTime(stamp)).toBe(text);
    } finally {
      vi.unstubAllEnvs();
    }
  });

  it.each([
    ["", "Chưa phát sinh"],
    ["2026-02-03 08:00:00", "03/02/2026"],
    ["2026-99-99 garbage", "2026-99-99"],
  ])("date of %j", (stamp, text) => expect(formatDebtDate(stamp)).toBe(text));

  it.each<[DebtTransactionType, "customer" | "supplier", string, string, string]>([
    ["sale", "customer", "Đơn bán ghi nợ", "+", "increase"],
    ["purchase", "supplier", "Phiếu nhập chưa trả", "+", "increase"],
    ["return", "customer", "Trả hàng, giảm nợ", "\u2212", "decrease"],
    ["payment", "customer", "Khách trả tiền", "\u2212", "decrease"],
    ["payment", "supplier", "Đã trả nhà cung cấp", "\u2212", "decrease"],
    ["manual_debt", "supplier", "Ghi thêm khoản nợ", "+", "increase"],
    ["adjustment_increase", "customer", "Điều chỉnh tăng", "+", "adjust"],
    ["adjustment_decrease", "customer", "Điều chỉnh giảm", "\u2212", "adjust"],
  ])("%s in the %s book", (transactionType, book, label, sign, tone) => {
    expect(describeDebtEntry({ transactionType }, book)).toEqual({ label, sign, tone });
  });

  it.each([[7, "GD-000007"], [42, "GD-000042"], [1234567, "GD-1234567"]])("voucher of entry %d", (id, code) =>
    expect(voucherCode(id)).toBe(code));
});
