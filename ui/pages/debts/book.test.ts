import { describe, expect, it } from "vitest";
import type { DebtAccount } from "../../shell/records";
import {
  checkAdjustment, checkAmount, chooseSelection, createRequestCounter, debtFigures, previewBalance, shownAccounts,
} from "./book";

const account = (id: number, balance: number, lastTransactionAt = ""): DebtAccount => ({
  id, partyKind: "customer", name: `Khách ${id}`, phone: "", balance, note: "", lastTransactionAt,
});
const answer = [account(1, 0, "2026-12-16 09:00:00"), account(2, 50000), account(3, 0), account(4, 20000)];

describe("list answer", () => {
  it.each<[string, number | null, number | null, number | null]>([
    ["the preferred id", 3, 2, 3],
    ["the current id without a preferred one", null, 4, 4],
    ["a preferred id not in the answer falls to the first that owes", 9, 4, 2],
    ["nothing chosen: the first that owes", null, null, 2],
  ])("%s", (_label, preferred, current, expected) => {
    expect(chooseSelection(answer, preferred, current)).toBe(expected);
  });

  it("all settled: the first; empty: none", () => {
    expect(chooseSelection([account(5, 0), account(6, 0)], null, null)).toBe(5);
    expect(chooseSelection([], null, 3)).toBeNull();
  });

  it("settled accounts hide but still count in the figures", () => {
    expect(shownAccounts(answer, false).map((a) => a.id)).toEqual([2, 4]);
    expect(shownAccounts(answer, true)).toHaveLength(4);
    expect(debtFigures(answer)).toEqual({ total: 70000, owing: 2, lastUpdate: "2026-12-16 09:00:00" });
    expect(debtFigures([])).toEqual({ total: 0, owing: 0, lastUpdate: null });
  });

  it("only the newest request is applied", () => {
    const requests = createRequestCounter();
    const first = requests.next();
    const second = requests.next();
    expect(requests.isLatest(first)).toBe(false);
    expect(requests.isLatest(second)).toBe(true);
  });
});

describe("dialog checks", () => {
  it.each<["payment" | "add_debt", number | "", number, string | number]>([
    ["payment", "", 120500, "Vui lòng nhập số tiền lớn hơn 0."],
    ["payment", 0, 120500, "Vui lòng nhập số tiền lớn hơn 0."],
    ["payment", 120501, 120500, "Số tiền không được vượt quá số dư 120.500 ₫."],
    ["payment", 120500, 120500, 120500],
    ["add_debt", 500000, 0, 500000],
    ["add_debt", 2 ** 53, 0, "Vui lòng nhập số tiền lớn hơn 0."],
  ])("%s of %j on a balance of %d", (operation, value, balance, expected) => {
    const checked = checkAmount(operation, value, balance);
    expect(checked.ok ? checked.amount : checked.message).toBe(expected);
  });

  it.each<[number | "", number, string, string | number]>([
    ["", 1000, "nhầm", "Số dư mới phải từ 0 đồng trở lên."],
    [1000, 1000, "nhầm", "Số dư mới phải khác số dư hiện tại."],
    [0, 1000, "  ", "Vui lòng nhập lý do điều chỉnh."],
    [0, 1000, "nhập nhầm", 0],
  ])("adjust to %j from %d with reason %j", (value, balance, reason, expected) => {
    const checked = checkAdjustment(value, balance, reason);
    expect(checked.ok ? checked.amount : checked.message).toBe(expected);
  });

  it("the preview never goes below 0", () => {
    expect(previewBalance("payment", 30000, 20000)).toBe(0);
    expect(previewBalance("payment", 5000, 20000)).toBe(15000);
    expect(previewBalance("add_debt", 5000, 20000)).toBe(25000);
    expect(previewBalance("add_debt", "", 20000)).toBe(20000);
  });
});
