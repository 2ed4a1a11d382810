import { describe, expect, it } from "vitest";
import { NO_NOTICE, afterSave, afterSaveFailure, lineNotice, pageNotice, type Notice } from "./notice";
import { newOpenOrder } from "./openOrders";

const LINES_REFUSED = "Danh sách sản phẩm trong đơn không hợp lệ.";
const PHONE_REFUSED = "Số điện thoại chứa ký tự không hợp lệ.";
const PRICE = "Vui lòng nhập giá bán hợp lệ cho Sữa.";

const valid = { ...newOpenOrder(1, "a"), items: [{ productId: 1, quantity: 1, unitPrice: 5000 }] };
const emptiedPrice = { ...valid, items: [{ productId: 1, quantity: 1, unitPrice: 0 }] };
const other = newOpenOrder(2, "b");

describe("the error text while open orders are saved", () => {
  // shown before, the order whose save was refused, the refusal, shown after
  it.each<[string, Notice, typeof valid, string, Notice]>([
    ["the page's price message stays over the refusal of that line", lineNotice(PRICE, "a"), emptiedPrice, LINES_REFUSED, lineNotice(PRICE, "a")],
    ["a refusal with nothing shown is shown", NO_NOTICE, emptiedPrice, LINES_REFUSED, lineNotice(LINES_REFUSED, "a")],
    ["a refusal replaces a page message about something else", pageNotice("Hàng 1 đã hết hàng."), valid, PHONE_REFUSED, lineNotice(PHONE_REFUSED, "a")],
    ["a price message of another order gives way", lineNotice(PRICE, "b"), emptiedPrice, LINES_REFUSED, lineNotice(LINES_REFUSED, "a")],
    ["once the lines are valid the next refusal is shown", lineNotice(PRICE, "a"), valid, PHONE_REFUSED, lineNotice(PHONE_REFUSED, "a")],
    ["a dismissed message comes back with the next refusal", NO_NOTICE, valid, PHONE_REFUSED, lineNotice(PHONE_REFUSED, "a")],
  ])("%s", (_label, shown, order, refusal, expected) => {
    expect(afterSaveFailure(shown, order, refusal)).toEqual(expected);
  });

  it.each<[string, Notice, typeof valid, Notice]>([
    ["a refusal goes when its order saves", lineNotice(PHONE_REFUSED, "a"), valid, NO_NOTICE],
    ["the price message goes when its order saves", lineNotice(PRICE, "a"), valid, NO_NOTICE],
    ["another order's save leaves it", lineNotice(PHONE_REFUSED, "a"), other, lineNotice(PHONE_REFUSED, "a")],
    ["a save leaves a message of the page alone", pageNotice("Hàng 1 đã hết hàng."), valid, pageNotice("Hàng 1 đã hết hàng.")],
  ])("%s", (_label, shown, order, expected) => {
    expect(afterSave(shown, order)).toEqual(expected);
  });
});
