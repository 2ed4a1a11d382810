// One thin wrapper per catalogue command the page calls.
import { invokeCommand } from "../../shell/invoke";
import type {
  CreateProductInput,
  ProductStatusInput,
  StockAdjustmentInput,
  UpdateProductInput,
} from "../../shell/records";

export const listProducts = () => invokeCommand("products_list");
export const listUnits = () => invokeCommand("units_list");
export const createUnit = (name: string) => invokeCommand("unit_create", { name });
export const createProduct = (input: CreateProductInput) => invokeCommand("product_create", { input });
export const updateProduct = (input: UpdateProductInput) => invokeCommand("product_update", { input });
export const adjustStock = (input: StockAdjustmentInput) => invokeCommand("product_adjust_stock", { input });
export const setProductsStatus = (input: ProductStatusInput) => invokeCommand("products_set_status", { input });
