// One thin wrapper per command the Sales page calls.
import { invokeCommand } from "../../shell/invoke";
import type { AppSettings } from "../../shell/records";
import type { OpenOrder, PaymentMethod, SaleLine, SaleOrder, SaleOrderSummary, SaleProduct } from "./records";

export const listSaleProducts = () => invokeCommand<SaleProduct[]>("sales_products_list", {});
export const readProductImage = (imageId: number) =>
  invokeCommand<{ mimeType: string; bytes: number[] }>("product_image_read", { imageId });
export const listOpenOrders = () => invokeCommand<OpenOrder[]>("sale_drafts_list", {});
export const listUnits = () => invokeCommand<string[]>("units_list", {});
export const readSettings = () => invokeCommand<AppSettings>("settings_get", {});
export const saveOpenOrder = (input: OpenOrder) => invokeCommand<null>("sale_draft_save", { input });
export const deleteOpenOrder = (draftId: string) => invokeCommand<null>("sale_draft_delete", { draftId });

export interface CheckoutInput {
  draftId: string | null;
  customerName: string;
  customerPhone: string;
  note: string;
  paymentMethod: PaymentMethod;
  cashReceived: number;
  items: SaleLine[];
}
export const checkout = (input: CheckoutInput) => invokeCommand<SaleOrder>("sale_checkout", { input });

export const listSalesHistory = (filter: { fromDate: string; toDate: string; keyword: string }) =>
  invokeCommand<SaleOrderSummary[]>("sales_history_list", { filter });
export const readSaleOrder = (orderId: number) => invokeCommand<SaleOrder>("sale_order_get", { orderId });
export const returnSale = (input: { saleOrderId: number; note: string; items: { saleOrderItemId: number; quantity: number }[] }) =>
  invokeCommand<SaleOrder>("sale_return", { input });

export interface QuickProductInput {
  name: string;
  barcode: string;
  salePrice: number;
  unit: string;
}
export const createQuickProduct = (p: QuickProductInput) =>
  invokeCommand<{ id: number; name: string; code: string; barcode: string | null; salePrice: number; stock: number; unit: string; emoji: string }>(
    "product_create",
    {
      input: {
        product: {
          name: p.name, barcode: p.barcode, salePrice: p.salePrice, latestCost: 0, stock: 1,
          unit: p.unit, lowStock: 0, status: "active", conversionUnits: [],
        },
        images: [],
        coverImageIndex: 0,
      },
    },
  );
