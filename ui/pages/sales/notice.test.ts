import { describe, expect, it } from "vitest";
import { NO_NOTICE, afterSave, lineNotice, pageNotice, saveProblemText, type Notice } from "./notice";
import { newOpenOrder } from "./openOrders";

const LINES_REFUSED = "Danh sách sản phẩm trong đơn không hợp lệ.";
const PHONE_REFUSED = "Số điện thoại chứa ký tự không hợp lệ.";
const PRICE = "Vui lòng nhập giá bán hợp lệ cho Sữa.";

const valid = { ...newOpenOrder(1, "a"), items: [{ productId: 1, quantity: 1, unitPrice: 5000 }] };
const emptiedPrice = { ...valid, items: [{ productId: 1, quantity: 1, unitPrice: 0 }] };
const other = newOpenOrder(2, "b");

describe("a refused automatic save names what is wrong", () => {
  const names = (id: number) => (id === 1 ? "Sữa" : "Kẹo gừng");
  const line = (productId: number, quantity: number, unitPrice: number) => ({ productId, quantity, unitPrice });
  const withLines = (...items: ReturnType<typeof line>[]) => ({ ...valid, items });
  it.each<[string, typeof valid, string, string]>([
    ["an emptied price", emptiedPrice, LINES_REFUSED, "Dòng “Sữa” chưa có giá bán."],
    ["an emptied quantity", withLines(line(1, 2, 5000), line(2, 0, 100)), LINES_REFUSED, "Dòng “Kẹo gừng” chưa có số lượng."],
    ["a price above the command's limit", withLines(line(2, 1, 50_000_000_000_000)), LINES_REFUSED, "Giá bán của “Kẹo gừng” vượt quá 1.000.000.000.000 đ."],
    ["a quantity above it", withLines(line(2, 1_000_000_001, 1)), LINES_REFUSED, "Số lượng của “Kẹo gừng” vượt quá 1.000.000.000."],
    ["a line total above it", withLines(line(1, 1_000_001, 1_000_000_000)), "Thành tiền sản phẩm vượt giới hạn.", "Thành tiền của “Sữa” vượt quá 1.000.000.000.000.000 đ."],
    ["a product twice, before its price", withLines(line(1, 1, 5), line(1, 1, 0)), LINES_REFUSED, "“Sữa” có hai dòng trong đơn."],
    ["valid lines: the command's own message", valid, PHONE_REFUSED, PHONE_REFUSED],
  ])("%s", (_label, order, refusal, expected) => {
    expect(saveProblemText(order, refusal, names)).toBe(`Chưa lưu được Đơn 01: ${expected}`);
  });
});

describe("the page's text about a line of an open order", () => {
  it.each<[string, Notice, typeof valid, Notice]>([
    ["the price message goes when its order saves", lineNotice(PRICE, "a"), valid, NO_NOTICE],
    ["another order's save leaves it", lineNotice(PRICE, "a"), other, lineNotice(PRICE, "a")],
    ["a save leaves a message of the page alone", pageNotice("Hàng 1 đã hết hàng."), valid, pageNotice("Hàng 1 đã hết hàng.")],
  ])("%s", (_label, shown, order, expected) => {
    expect(afterSave(shown, order)).toEqual(expected);
  });
});
