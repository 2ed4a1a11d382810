// The Sales page's names for the records it exchanges with the program.
import type { SaleDraftInput, SaleLineInput, SaleProduct } from "../../shell/records";

export type { PaymentMethod, SaleOrder, SaleOrderItem, SaleOrderSummary, SaleProduct } from "../../shell/records";

/** One open order, exactly as `sale_draft_save` takes it and `sale_drafts_list` gives it. */
export type OpenOrder = SaleDraftInput;
export type SaleLine = SaleLineInput;

/** A product as the page holds it. */
export type ShownProduct = SaleProduct;
