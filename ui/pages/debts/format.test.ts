import { describe, expect, it } from "vitest";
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

  it("a UTC stamp is shown in local time", () => {
    const utc = "2026-12-16T14:05:09.000Z";
    const local = new Date(utc);
    const pad = (n: number) => String(n).padStart(2, "0");
    expect(formatDebtDateTime(utc)).toBe(`${pad(local.getHours())}:${pad(local.getMinutes())} ${pad(local.getDate())}/12/2026`);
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
