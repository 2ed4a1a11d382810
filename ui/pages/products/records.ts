// The catalogue's records as the program writes them, and the inputs it
// decodes. Keys and their order are the program's.

export type ProductStatus = "active" | "inactive";

export interface ProductConversionUnit {
  unit: string;
  factor: number;
  salePrice: number;
}

export interface ProductImage {
  id: number;
  mimeType: string;
}

export interface Product {
  id: number;
  name: string;
  code: string;
  /** The empty text when the product has none. */
  barcode: string;
  salePrice: number;
  latestCost: number;
  stock: number;
  unit: string;
  lowStock: number;
  status: ProductStatus;
  conversionUnits: ProductConversionUnit[];
  images: ProductImage[];
  /** Index in `images` of the cover; 0 when none is marked or there are none. */
  coverImage: number;
  emoji: string;
}

export interface ProductImageData {
  mimeType: string;
  bytes: number[];
}

export interface ProductConversionUnitInput {
  unit: string;
  factor: number;
  salePrice: number;
}

export interface ProductFieldsInput {
  name: string;
  barcode: string;
  salePrice: number;
  latestCost: number;
  stock: number;
  unit: string;
  lowStock: number;
  status: ProductStatus;
  conversionUnits: ProductConversionUnitInput[];
}

export interface ImageUpload {
  originalName: string;
  mimeType: string;
  bytes: number[];
}

export interface CreateProductInput {
  product: ProductFieldsInput;
  images: ImageUpload[];
  coverImageIndex: number;
}

export interface UpdateProductInput {
  id: number;
  product: ProductFieldsInput;
  retainedImageIds: number[];
  newImages: ImageUpload[];
  coverImageIndex: number;
}

export interface StockAdjustmentInput {
  productId: number;
  actualStock: number;
  reason: string;
}

export interface ProductStatusInput {
  productIds: number[];
  status: ProductStatus;
}
