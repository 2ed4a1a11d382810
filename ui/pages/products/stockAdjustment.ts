// The stock dialog's own checks and the change it shows before saving.
import { formatNumber } from "../../shell/inputs/amount";
import { vietnameseLower } from "./catalogue";
import type { StockAdjustmentInput } from "../../shell/records";

export const stockMessages = {
  negative: "Số lượng thực tế không được nhỏ hơn 0.",
  reasonRequired: "Vui lòng nhập lý do điều chỉnh để lưu dấu vết.",
};

/** The input to send, or the page's own refusal. The program checks the reason's length itself. */
export function stockAdjustment(
  productId: number,
  counted: number,
  reason: string,
): { input: StockAdjustmentInput } | { error: string } {
  if (counted < 0) return { error: stockMessages.negative };
  const trimmed = reason.trim();
  if (trimmed === "") return { error: stockMessages.reasonRequired };
  return { input: { productId, actualStock: counted, reason: trimmed } };
}

export interface ExpectedChange {
  text: string;
  negative: boolean;
}

/** Counted minus current, with the unit in lower case and "+" before a gain. */
export function expectedChange(counted: number, current: number, unit: string): ExpectedChange {
  const delta = counted - current;
  return { text: `${delta > 0 ? "+" : ""}${formatNumber(delta)} ${vietnameseLower(unit)}`, negative: delta < 0 };
}
