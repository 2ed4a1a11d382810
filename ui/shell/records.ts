// The records the program answers with and the inputs it reads, with the
// keys it writes and expects. Integers are whole numbers (money in whole
// đồng); byte data travels as an array of numbers 0 to 255.

export type PageId = "sales" | "products" | "purchases" | "debts" | "today" | "reports" | "workspace" | "settings";

// Words the records and inputs carry.
export type ProductStatus = "active" | "inactive";
export type PaymentMethod = "cash" | "transfer" | "debt";
export type SaleStatus = "completed" | "partial_return" | "returned";
export type PurchasePaymentStatus = "paid" | "unpaid";
export type PartyKind = "customer" | "supplier";
export type DebtOperation = "payment" | "add_debt";
export type DebtTransactionType =
  | "sale" | "return" | "purchase" | "payment" | "manual_debt" | "adjustment_increase" | "adjustment_decrease";
export type ExpenseCategory = "purchase" | "utilities" | "shipping" | "rent" | "other";
export type PaperSize = "58" | "80";
export type ImageMimeType = "image/jpeg" | "image/png" | "image/webp";
export type BackupStatus = "success" | "failed";
export type BackupOperation = "backup" | "safety_backup" | "before_update" | "restore";

// ---- Catalogue -------------------------------------------------------------

export interface ProductConversionUnit {
  unit: string;
  factor: number;
  salePrice: number;
}

export interface ProductImage {
  id: number;
  mimeType: ImageMimeType;
}

export interface ProductImageData {
  mimeType: ImageMimeType;
  /** Byte arrays cross the bridge beside the JSON text, both ways (see `invokeCommand`). */
  bytes: Uint8Array;
}

/** A product's own fields, as the forms send them and as the product carries them. */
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

export type ProductConversionUnitInput = ProductConversionUnit;

export interface Product extends ProductFieldsInput {
  id: number;
  code: string;
  images: ProductImage[];
  /** Index of the cover within `images`; 0 when none is marked and when there are none. */
  coverImage: number;
  emoji: string;
}

export interface ImageUpload {
  originalName: string;
  /** As the page reports it; possibly empty. */
  mimeType: string;
  bytes: Uint8Array;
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

// ---- Sales -----------------------------------------------------------------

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

/** A stored open order comes back exactly as it was saved. */
export type SaleDraftItem = SaleLineInput;
export type SaleDraft = SaleDraftInput;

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

/** What an order and its line in the history both carry. */
interface SaleOrderHead {
  id: number;
  code: string;
  customerName: string;
  total: number;
  paymentMethod: PaymentMethod;
  status: SaleStatus;
  createdAt: string;
}

export interface SaleOrder extends SaleOrderHead {
  customerPhone: string;
  note: string;
  cashReceived: number;
  changeDue: number;
  items: SaleOrderItem[];
}

export interface SaleOrderSummary extends SaleOrderHead {
  itemCount: number;
}

export interface SaleLineInput {
  productId: number;
  quantity: number;
  unitPrice: number;
}

export interface SaleDraftInput {
  id: string;
  label: string;
  customerName: string;
  customerPhone: string;
  note: string;
  paymentMethod: PaymentMethod;
  cashReceived: number;
  items: SaleLineInput[];
}

export interface CheckoutInput {
  /** The open order being completed; absent or null: none. */
  draftId?: string | null;
  customerName: string;
  customerPhone: string;
  note: string;
  paymentMethod: PaymentMethod;
  cashReceived: number;
  items: SaleLineInput[];
}

export interface SaleHistoryFilter {
  fromDate: string;
  toDate: string;
  keyword: string;
}

export interface ReturnLineInput {
  saleOrderItemId: number;
  quantity: number;
}

export interface SaleReturnInput {
  saleOrderId: number;
  note: string;
  items: ReturnLineInput[];
}

// ---- Purchases -------------------------------------------------------------

export interface PurchaseProduct {
  id: number;
  name: string;
  code: string;
  barcode: string;
  latestCost: number;
  stock: number;
  unit: string;
  status: ProductStatus;
  emoji: string;
  coverImageId: number | null;
}

export interface PurchaseReceiptItem {
  id: number;
  productId: number;
  productName: string;
  productCode: string;
  unit: string;
  quantity: number;
  unitCost: number;
  lineTotal: number;
}

/** What a receipt and its line in the history both carry. */
interface PurchaseReceiptHead {
  id: number;
  code: string;
  purchaseDate: string;
  supplierName: string;
  total: number;
  paymentStatus: PurchasePaymentStatus;
  createdAt: string;
}

export interface PurchaseReceipt extends PurchaseReceiptHead {
  note: string;
  items: PurchaseReceiptItem[];
}

export interface PurchaseReceiptSummary extends PurchaseReceiptHead {
  itemCount: number;
  totalQuantity: number;
}

export interface PurchaseLineInput {
  productId: number;
  quantity: number;
  unitCost: number;
}

export interface CreatePurchaseInput {
  purchaseDate: string;
  supplierName: string;
  note: string;
  paymentStatus: PurchasePaymentStatus;
  items: PurchaseLineInput[];
}

export interface PurchaseHistoryFilter {
  fromDate: string;
  toDate: string;
  supplier: string;
  /** The empty text lists both. */
  paymentStatus: PurchasePaymentStatus | "";
}

// ---- Debts -----------------------------------------------------------------

export interface DebtAccount {
  id: number;
  partyKind: PartyKind;
  name: string;
  phone: string;
  balance: number;
  note: string;
  lastTransactionAt: string;
}

export interface DebtTransaction {
  id: number;
  partyKind: PartyKind;
  accountId: number;
  transactionType: DebtTransactionType;
  amount: number;
  balanceAfter: number;
  note: string;
  referenceCode: string;
  createdAt: string;
}

export interface DebtAccountFilter {
  partyKind: PartyKind;
  keyword: string;
}

export interface CreateDebtAccountInput {
  partyKind: PartyKind;
  name: string;
  phone: string;
  note: string;
}

export interface DebtHistoryFilter {
  partyKind: PartyKind;
  accountId: number;
}

export interface RecordDebtTransactionInput {
  partyKind: PartyKind;
  accountId: number;
  operation: DebtOperation;
  amount: number;
  note: string;
}

export interface AdjustDebtBalanceInput {
  partyKind: PartyKind;
  accountId: number;
  newBalance: number;
  reason: string;
}

// ---- Today, reports, backups -------------------------------------------------

export interface BackupRecord {
  id: number;
  fileName: string;
  location: string;
  status: BackupStatus;
  operation: BackupOperation;
  errorMessage: string;
  createdAt: string;
}

/** A SaleOrderSummary with `itemCount` before `createdAt`. */
export interface RecentOrder {
  id: number;
  code: string;
  customerName: string;
  total: number;
  paymentMethod: PaymentMethod;
  status: SaleStatus;
  itemCount: number;
  createdAt: string;
}

export interface StockAlertProduct {
  id: number;
  name: string;
  code: string;
  stock: number;
  lowStock: number;
  unit: string;
  emoji: string;
}

export interface Expense {
  id: number;
  amount: number;
  category: ExpenseCategory;
  description: string;
  createdAt: string;
}

export interface TodayDashboard {
  today: string;
  revenue: number;
  cashReceived: number;
  transferReceived: number;
  debtSales: number;
  customerDebtTotal: number;
  orderCount: number;
  expenseTotal: number;
  recentOrders: RecentOrder[];
  expenses: Expense[];
  lowStockProducts: StockAlertProduct[];
  outOfStockProducts: StockAlertProduct[];
  latestBackup: BackupRecord | null;
}

export interface ReportDay {
  date: string;
  revenue: number;
  orderCount: number;
  cashReceived: number;
  transferReceived: number;
  debtSales: number;
  estimatedProfit: number | null;
  costComplete: boolean;
}

export interface ReportSummary {
  fromDate: string;
  toDate: string;
  updatedAt: string;
  revenue: number;
  orderCount: number;
  cashReceived: number;
  transferReceived: number;
  debtSales: number;
  collectedTotal: number;
  /** Null exactly when `costComplete` is false. */
  estimatedProfit: number | null;
  costComplete: boolean;
  days: ReportDay[];
}

export interface CreateExpenseInput {
  amount: number;
  category: ExpenseCategory;
  description: string;
}

export interface ReportFilter {
  fromDate: string;
  toDate: string;
}

export interface RestoreBackupInput {
  backupId: number;
  /** As typed; "PHỤC HỒI" when confirmed. */
  confirmation: string;
}

// ---- Settings and update -----------------------------------------------------

export interface AppSettings {
  storeName: string;
  storePhone: string;
  storeAddress: string;
  printerName: string;
  paperSize: PaperSize;
  bankName: string;
  accountNumber: string;
  accountHolder: string;
  /** Empty when there is no picture. */
  qrImageMimeType: ImageMimeType | "";
  qrImageBytes: Uint8Array;
  updatedAt: string;
}

export interface StoreSettingsInput {
  storeName: string;
  storePhone: string;
  storeAddress: string;
}

export interface PrinterSettingsInput {
  printerName: string;
  paperSize: PaperSize;
}

export interface QrSettingsInput {
  bankName: string;
  accountNumber: string;
  accountHolder: string;
  /** Empty when no picture is sent. */
  qrImageMimeType: ImageMimeType | "";
  qrImageBytes: Uint8Array;
  removeImage: boolean;
}

export interface UpdateJournal {
  operationId: string;
  sourceVersion: string;
  targetVersion: string;
  phase: string;
  backupFile: string;
  schemaVersion: number;
  backupFormatVersion: number;
  updatedAtEpoch: number;
  errorMessage: string;
}

export interface UpdateRuntimeInfo {
  appVersion: string;
  schemaVersion: number;
  journal: UpdateJournal | null;
}

export interface UpdatePreflight {
  availableBytes: number;
  requiredBytes: number;
}

export interface UpdatePreparation {
  backup: BackupRecord;
  journal: UpdateJournal;
}

/** What the self-updater's check answers when a newer version exists. */
export interface UpdateHandle {
  rid: number;
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
  rawJson?: Record<string, unknown> | null;
}

// ---- Printing ----------------------------------------------------------------

export type PaperSetup = "receipt-80" | "a5-portrait" | "a4-portrait";

export interface PrintOutcome {
  printed: boolean;
  /** The PDF written instead of printing (automation only). */
  file: string | null;
}
