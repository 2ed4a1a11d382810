// One thin wrapper per command the Purchases page calls.
import { invokeCommand } from "../../shell/invoke";
import type { CreatePurchaseInput, PurchaseHistoryFilter } from "../../shell/records";

export const listPurchaseProducts = () => invokeCommand("purchase_products_list");
export const readPurchaseProductsVersion = () => invokeCommand("purchase_products_version");
export const createPurchase = (input: CreatePurchaseInput) => invokeCommand("purchase_create", { input });
export const listPurchaseHistory = (filter: PurchaseHistoryFilter) => invokeCommand("purchase_history_list", { filter });
export const readPurchase = (receiptId: number) => invokeCommand("purchase_get", { receiptId });
