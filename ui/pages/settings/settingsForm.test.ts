import { describe, expect, it } from "vitest";
import type { AppSettings } from "../../shell/records";
import { EMPTY_FIELDS, fieldsFromRecord, formatSettingsTime, qrFileRefusal, qrInput, qrPreviewSource, testReceipt } from "./settingsForm";

const record: AppSettings = {
  storeName: "Tạp hóa An",
  storePhone: "0901",
  storeAddress: "1 Lê Lợi\nQuận 1",
  printerName: "Quầy",
  paperSize: "58",
  bankName: "VCB",
  accountNumber: "123",
  accountHolder: "AN",
  qrImageMimeType: "image/png",
  qrImageBytes: new Uint8Array([137, 80, 78, 71]),
  updatedAt: "2026-12-16T09:05:00.000",
};
const png = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);

describe("QR picture", () => {
  it.each<[number, string, string | null]>([
    [5_242_880, "image/png", null],
    [1, "image/jpeg", null],
    [1, "image/webp", null],
    [5_242_881, "image/png", "Ảnh QR không được lớn hơn 5 MB."],
    [6_000_000, "image/gif", "Ảnh QR không được lớn hơn 5 MB."],
    [10, "image/gif", "Ảnh QR phải là PNG, JPEG hoặc WebP."],
    [10, "", "Ảnh QR phải là PNG, JPEG hoặc WebP."],
  ])("%i bytes of %j", (size, type, refusal) => {
    expect(qrFileRefusal(size, type)).toBe(refusal);
  });

  it.each<[string, Partial<typeof EMPTY_FIELDS>, AppSettings | null, string]>([
    ["a new picture wins", { qrBytes: png, qrType: "image/png", removeQr: true }, record, "new"],
    ["removed hides the stored one", { removeQr: true }, record, "none"],
    ["the stored one otherwise", {}, record, "stored"],
    ["nothing without a record", {}, null, "none"],
    ["a stored picture without its type is none", {}, { ...record, qrImageMimeType: "" }, "none"],
  ])("preview: %s", (_name, patch, rec, source) => {
    expect(qrPreviewSource({ ...EMPTY_FIELDS, ...patch }, rec)).toBe(source);
  });

  it("the input sends a new picture, or none with the remove flag as set", () => {
    expect(qrInput({ ...EMPTY_FIELDS, qrBytes: png, qrType: "image/png" })).toMatchObject({ qrImageMimeType: "image/png", qrImageBytes: png, removeImage: false });
    expect(qrInput({ ...fieldsFromRecord(record), removeQr: true })).toEqual({
      bankName: "VCB", accountNumber: "123", accountHolder: "AN", qrImageMimeType: "", qrImageBytes: new Uint8Array(0), removeImage: true,
    });
  });
});

describe("applying a record", () => {
  it("takes the record's texts and drops a chosen picture and the remove flag", () => {
    const fields = fieldsFromRecord(record);
    expect(fields).toMatchObject({ storeName: "Tạp hóa An", paperSize: "58", accountHolder: "AN", qrType: "", removeQr: false });
    expect(fields.qrBytes.length).toBe(0);
  });
});

describe("saved time", () => {
  it.each<[string, string]>([
    ["", "—"],
    ["not a time", "not a time"],
    ["2026-12-16T09:05:00.000", "09:05 16/12/26"],
    ["2026-12-16 09:05:00", "09:05 16/12/26"],
  ])("%j", (text, shown) => {
    expect(formatSettingsTime(text)).toBe(shown);
  });
});

describe("test receipt", () => {
  it("unset names read as the placeholders, with the size on screen", () => {
    expect(testReceipt({ ...EMPTY_FIELDS, storeName: "  ", paperSize: "58" })).toEqual({
      title: "CỬA HÀNG CỦA BẠN", lines: [], footer: "Máy in: Chưa đặt tên · Khổ 58 mm", narrow: true,
    });
  });
  it("the store's lines: address, then phone", () => {
    expect(testReceipt(fieldsFromRecord(record))).toMatchObject({ title: "Tạp hóa An", lines: ["1 Lê Lợi\nQuận 1", "0901"], footer: "Máy in: Quầy · Khổ 58 mm" });
  });
});
