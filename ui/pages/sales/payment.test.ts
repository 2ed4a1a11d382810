import { describe, expect, it } from "vitest";
import { newOpenOrder } from "./openOrders";
import {
  CASH_SHORT, DEBT_NEEDS_NAME, INVALID_LINES, NO_BANK, NO_LINES,
  cashBalance, checkoutRefusal, quickAmounts, reviewRefusal, roundedAmount,
} from "./payment";
import type { OpenOrder } from "./records";

describe("quick cash amounts", () => {
  it.each([
    [123_000, [123_000, 130_000, 150_000, 200_000], 130_000],
    [500_000, [500_000], 500_000],
    [1, [1, 10_000, 50_000, 100_000], 10_000],
    [10_000, [10_000, 50_000, 100_000, 500_000], 50_000],
    [612_345, [612_345, 620_000, 650_000, 700_000], 620_000],
    [0, [], 0],
  ])("total %d", (total, amounts, rounded) => {
    expect(quickAmounts(total)).toEqual(amounts);
    expect(roundedAmount(total)).toBe(rounded);
  });

  it.each([
    [100, 50, { kind: "short", amount: 50 }],
    [100, 100, { kind: "change", amount: 0 }],
    [123_000, 200_000, { kind: "change", amount: 77_000 }],
  ])("total %d, received %d", (total, received, balance) => {
    expect(cashBalance(total, received)).toEqual(balance);
  });
});

const order = (changes: Partial<OpenOrder>): OpenOrder => ({
  ...newOpenOrder(1, "a"), items: [{ productId: 1, quantity: 2, unitPrice: 50_000 }], ...changes,
});

describe("checks before paying", () => {
  it.each([
    ["no line", order({ items: [] }), "cash", "Vietcombank", NO_LINES],
    ["a zero quantity", order({ items: [{ productId: 1, quantity: 0, unitPrice: 5 }] }), "cash", "", INVALID_LINES],
    ["a zero price", order({ items: [{ productId: 1, quantity: 1, unitPrice: 0 }] }), "debt", "", INVALID_LINES],
    ["transfer without a bank", order({}), "transfer", "", NO_BANK],
    ["transfer with a bank", order({}), "transfer", "Vietcombank", null],
    ["cash", order({}), "cash", undefined, null],
  ] as const)("review: %s", (_label, o, method, bank, refusal) => {
    expect(reviewRefusal(o, method, bank)).toBe(refusal);
  });

  it.each([
    ["cash short", order({ cashReceived: 99_999 }), CASH_SHORT],
    ["cash enough", order({ cashReceived: 100_000 }), null],
    ["credit without a name", order({ paymentMethod: "debt", customerName: "   " }), DEBT_NEEDS_NAME],
    ["credit with a name", order({ paymentMethod: "debt", customerName: "Chị Lan" }), null],
    ["transfer", order({ paymentMethod: "transfer" }), null],
  ])("checkout: %s", (_label, o, refusal) => {
    expect(checkoutRefusal(o)).toBe(refusal);
  });
});
