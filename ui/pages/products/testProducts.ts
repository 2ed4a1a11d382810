// Small products for the page's tests: only what a case sets differs.
import type { Product } from "../../shell/records";

export function product(id: number, fields: Partial<Product> = {}): Product {
  return {
    id,
    name: `Hàng ${id}`,
    code: `H${id}-1`,
    barcode: "",
    salePrice: 10000,
    latestCost: 8000,
    stock: 50,
    unit: "Gói",
    lowStock: 5,
    status: "active",
    conversionUnits: [],
    images: [],
    coverImage: 0,
    emoji: "📦",
    ...fields,
  };
}
