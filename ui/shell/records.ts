// Result records the shell reads, with the keys the program writes.

export interface BackupRecord {
  id: number;
  fileName: string;
  location: string;
  status: string;
  operation: string;
  errorMessage: string;
  createdAt: string;
}

export interface AppSettings {
  storeName: string;
  storePhone: string;
  storeAddress: string;
  printerName: string;
  paperSize: string;
  bankName: string;
  accountNumber: string;
  accountHolder: string;
  qrImageMimeType: string;
  qrImageBytes: number[];
  updatedAt: string;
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

export type PageId = "sales" | "products" | "purchases" | "debts" | "today" | "reports" | "workspace" | "settings";
