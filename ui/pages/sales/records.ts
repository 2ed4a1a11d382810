// The records the Sales page exchanges with the program, with the keys the
// program writes.

export type PaymentMethod = "cash" | "transfer" | "debt";

export interface SaleProduct {
  id: number;
  name: string;
  code: string;
  barcode: string;
  salePrice: number;
  stock: number;
  unit: string;
  emoji: string;
  coverImageId: number | null;
}

/** A product as the page holds it: with the address of its cover picture. */
export interface ShownProduct extends SaleProduct {
  pictureUrl?: string;
}

export interface SaleLine {
  productId: number;
  quantity: number;
  unitPrice: number;
}

/** One open order, exactly as `sale_draft_save` takes it and `sale_drafts_list` gives it. */
export interface OpenOrder {
  id: string;
  label: string;
  customerName: string;
  customerPhone: string;
  note: string;
  paymentMethod: PaymentMethod;
  cashReceived: number;
  items: SaleLine[];
}

export interface SaleOrderItem {
  id: number;
  productId: number;
  productName: string;
  productCode: string;
  unit: string;
  quantity: number;
  unitPrice: number;
  lineTotal: number;
  returnedQuantity: number;
}

export interface SaleOrder {
  id: number;
  code: string;
  customerName: string;
  customerPhone: string;
  note: string;
  total: number;
  paymentMethod: PaymentMethod;
  cashReceived: number;
  changeDue: number;
  status: string;
  createdAt: string;
  items: SaleOrderItem[];
}

export interface SaleOrderSummary {
  id: number;
  code: string;
  customerName: string;
  total: number;
  paymentMethod: PaymentMethod;
  status: string;
  createdAt: string;
  itemCount: number;
}
