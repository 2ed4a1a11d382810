// The Settings page's rules without the screen: the groups, the forms' state
// from a record, the inputs sent, the QR picture's checks and preview, the
// saved time and the test receipt's lines.
import { readTimestamp } from "../../shell/format";
import type {
  AppSettings,
  ImageMimeType,
  PrinterSettingsInput,
  QrSettingsInput,
  StoreSettingsInput,
} from "../../shell/records";

export type SettingsGroupId = "store" | "printer" | "qr" | "backup" | "update";

export const settingsGroups: readonly { id: SettingsGroupId; label: string; detail: string }[] = [
  { id: "store", label: "Thông tin cửa hàng", detail: "Tên, điện thoại và địa chỉ" },
  { id: "printer", label: "Máy in", detail: "Máy in phiếu và khổ giấy" },
  { id: "qr", label: "QR chuyển khoản", detail: "Tài khoản nhận thanh toán" },
  { id: "backup", label: "Sao lưu dữ liệu", detail: "Sao lưu và phục hồi thủ công" },
  { id: "update", label: "Cập nhật phần mềm", detail: "Phiên bản và bản cập nhật mới" },
];

/** The groups whose form Ctrl+S saves. */
export function isFormGroup(group: SettingsGroupId): group is "store" | "printer" | "qr" {
  return group === "store" || group === "printer" || group === "qr";
}

/** The settings' texts as the forms hold them, with the picture chosen but not yet saved. */
export interface SettingsFields extends Omit<AppSettings, "qrImageMimeType" | "qrImageBytes" | "updatedAt"> {
  /** The newly chosen picture, empty when none. */
  qrBytes: Uint8Array;
  qrType: ImageMimeType | "";
  removeQr: boolean;
}

export const EMPTY_FIELDS: SettingsFields = {
  storeName: "",
  storePhone: "",
  storeAddress: "",
  printerName: "",
  paperSize: "80",
  bankName: "",
  accountNumber: "",
  accountHolder: "",
  qrBytes: new Uint8Array(0),
  qrType: "",
  removeQr: false,
};

/** The fields after a load or a save: the record's values, no new picture, nothing removed. */
export function fieldsFromRecord(record: AppSettings): SettingsFields {
  return {
    storeName: record.storeName,
    storePhone: record.storePhone,
    storeAddress: record.storeAddress,
    printerName: record.printerName,
    paperSize: record.paperSize === "58" ? "58" : "80",
    bankName: record.bankName,
    accountNumber: record.accountNumber,
    accountHolder: record.accountHolder,
    qrBytes: new Uint8Array(0),
    qrType: "",
    removeQr: false,
  };
}

export const storeInput = (f: SettingsFields): StoreSettingsInput => ({
  storeName: f.storeName,
  storePhone: f.storePhone,
  storeAddress: f.storeAddress,
});

export const printerInput = (f: SettingsFields): PrinterSettingsInput => ({
  printerName: f.printerName,
  paperSize: f.paperSize,
});

export function qrInput(f: SettingsFields): QrSettingsInput {
  const hasNew = f.qrBytes.length > 0 && f.qrType !== "";
  return {
    bankName: f.bankName,
    accountNumber: f.accountNumber,
    accountHolder: f.accountHolder,
    qrImageMimeType: hasNew ? f.qrType : "",
    qrImageBytes: hasNew ? f.qrBytes : new Uint8Array(0),
    removeImage: f.removeQr,
  };
}

export const QR_MAX_BYTES = 5_242_880;
export const QR_ACCEPT = "image/png,image/jpeg,image/webp";
const QR_TYPES: readonly string[] = ["image/png", "image/jpeg", "image/webp"];

/** The page's own refusal of a chosen file, or null when it is taken. The size is looked at first. */
export function qrFileRefusal(size: number, type: string): string | null {
  if (size > QR_MAX_BYTES) return "Ảnh QR không được lớn hơn 5 MB.";
  if (!QR_TYPES.includes(type)) return "Ảnh QR phải là PNG, JPEG hoặc WebP.";
  return null;
}

export type QrPreviewSource = "new" | "stored" | "none";

/** Which picture the preview shows. */
export function qrPreviewSource(f: SettingsFields, record: AppSettings | null): QrPreviewSource {
  if (f.qrBytes.length > 0 && f.qrType !== "") return "new";
  if (f.removeQr) return "none";
  if (record && record.qrImageBytes.length > 0 && record.qrImageMimeType !== "") return "stored";
  return "none";
}

/** A stored time as the Vietnamese short date and time; "—" when empty, the text itself when unreadable. */
export function formatSettingsTime(text: string): string {
  if (text === "") return "—";
  const date = readTimestamp(text);
  if (!date) return text;
  return new Intl.DateTimeFormat("vi-VN", { dateStyle: "short", timeStyle: "short" }).format(date);
}

export interface TestReceipt {
  title: string;
  lines: string[];
  footer: string;
  narrow: boolean;
}

/** The test receipt from the values on screen, saved or not. */
export function testReceipt(f: SettingsFields): TestReceipt {
  return {
    title: f.storeName.trim() || "CỬA HÀNG CỦA BẠN",
    lines: [f.storeAddress, f.storePhone].filter((line) => line.trim() !== ""),
    footer: `Máy in: ${f.printerName.trim() || "Chưa đặt tên"} · Khổ ${f.paperSize} mm`,
    narrow: f.paperSize === "58",
  };
}
