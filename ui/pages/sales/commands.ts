// One thin wrapper per command the Sales page calls.
import { invokeCommand } from "../../shell/invoke";
import type { CheckoutInput, SaleHistoryFilter, SaleReturnInput } from "../../shell/records";
import type { OpenOrder } from "./records";

export const listSaleProducts = () => invokeCommand("sales_products_list");
export const listOpenOrders = () => invokeCommand("sale_drafts_list");
export const listUnits = () => invokeCommand("units_list");
export const readSettings = () => invokeCommand("settings_get");
export const saveOpenOrder = (input: OpenOrder) => invokeCommand("sale_draft_save", { input });
export const deleteOpenOrder = (draftId: string) => invokeCommand("sale_draft_delete", { draftId });
export const checkout = (input: CheckoutInput) => invokeCommand("sale_checkout", { input });
export const listSalesHistory = (filter: SaleHistoryFilter) => invokeCommand("sales_history_list", { filter });
export const readSaleOrder = (orderId: number) => invokeCommand("sale_order_get", { orderId });
export const returnSale = (input: SaleReturnInput) => invokeCommand("sale_return", { input });

export interface QuickProductInput {
  name: string;
  barcode: string;
  salePrice: number;
  unit: string;
}

/** A product with one unit in stock, so it can be sold at once. */
export const createQuickProduct = (p: QuickProductInput) =>
  invokeCommand("product_create", {
    input: {
      product: {
        name: p.name, barcode: p.barcode, salePrice: p.salePrice, latestCost: 0, stock: 1,
        unit: p.unit, lowStock: 0, status: "active", conversionUnits: [],
      },
      images: [],
      coverImageIndex: 0,
    },
  });
