// The product form's state and every rule that changes it: conversion-unit
// prices that follow the main price, pictures and their cover, the form's
// own checks and the inputs sent to the program. No React here.
import type { NumericValue } from "../../shell/inputs/amount";
import { vietnameseLower } from "./catalogue";
import type {
  CreateProductInput,
  ImageUpload,
  Product,
  ProductFieldsInput,
  ProductStatus,
  UpdateProductInput,
} from "../../shell/records";

export interface FormConversionUnit {
  unit: string;
  factor: number;
  salePrice: number;
}

/** A stored picture is shown through the page's picture cache by its id; a new file by its own address. */
export type FormPicture =
  | { kind: "stored"; id: number }
  | { kind: "new"; file: File; url: string };

export interface ProductFormState {
  name: string;
  barcode: string;
  salePrice: number;
  latestCost: number;
  stock: number;
  lowStock: number;
  unit: string;
  status: ProductStatus;
  conversionUnits: FormConversionUnit[];
  /** Stored pictures first, new files after them. */
  images: FormPicture[];
  coverImage: number;
}

export const MAX_CONVERSION_UNITS = 2;
export const MAX_PICTURES = 6;
export const MAX_PICTURE_BYTES = 5_242_880;
export const ACCEPTED_PICTURE_TYPES = ["image/jpeg", "image/png", "image/webp"];

export const formMessages = {
  nameRequired: "Vui lòng nhập tên hàng.",
  salePriceRequired: "Giá bán phải lớn hơn 0.",
  tooManyConversionUnits: "Mỗi hàng hóa được khai báo tối đa 2 đơn vị quy đổi.",
  conversionUnitRequired: "Vui lòng nhập tên đơn vị quy đổi.",
  conversionUnitsDistinct: "Các đơn vị quy đổi phải khác nhau và khác đơn vị chính.",
  factorRequired: "Hệ số quy đổi phải là số lớn hơn 0.",
  conversionPriceRequired: "Giá bán đơn vị quy đổi phải lớn hơn 0.",
  tooManyPictures: "Mỗi hàng hóa được tải tối đa 6 ảnh.",
  pictureRefused: "Chỉ nhận ảnh JPEG, PNG hoặc WebP, tối đa 5 MB mỗi ảnh.",
};

export function emptyForm(): ProductFormState {
  return {
    name: "",
    barcode: "",
    salePrice: 0,
    latestCost: 0,
    stock: 0,
    lowStock: 0,
    unit: "Đơn vị",
    status: "active",
    conversionUnits: [],
    images: [],
    coverImage: 0,
  };
}

export function formFromProduct(product: Product): ProductFormState {
  return {
    name: product.name,
    barcode: product.barcode,
    salePrice: product.salePrice,
    latestCost: product.latestCost,
    stock: product.stock,
    lowStock: product.lowStock,
    unit: product.unit,
    status: product.status,
    conversionUnits: product.conversionUnits.map((unit) => ({ ...unit })),
    images: product.images.map((image) => ({ kind: "stored", id: image.id })),
    coverImage: product.coverImage,
  };
}

/** An emptied money or quantity field counts as 0. */
export const numberOf = (value: NumericValue) => (value === "" ? 0 : value);

export function addConversionUnit(form: ProductFormState): ProductFormState {
  if (form.conversionUnits.length >= MAX_CONVERSION_UNITS) return form;
  return { ...form, conversionUnits: [...form.conversionUnits, { unit: "", factor: 1, salePrice: form.salePrice }] };
}

/** A conversion price still at its default (price × factor) follows the main price. */
export function changeSalePrice(form: ProductFormState, salePrice: number): ProductFormState {
  const previous = form.salePrice;
  return {
    ...form,
    salePrice,
    conversionUnits: form.conversionUnits.map((unit) =>
      unit.salePrice === previous * unit.factor ? { ...unit, salePrice: salePrice * unit.factor } : unit,
    ),
  };
}

export function changeConversionUnit(
  form: ProductFormState,
  index: number,
  change: Partial<FormConversionUnit>,
): ProductFormState {
  return {
    ...form,
    conversionUnits: form.conversionUnits.map((unit, i) => {
      if (i !== index) return unit;
      const next = { ...unit, ...change };
      if (change.factor !== undefined && change.salePrice === undefined && unit.salePrice === form.salePrice * unit.factor) {
        next.salePrice = form.salePrice * change.factor;
      }
      return next;
    }),
  };
}

export function removeConversionUnit(form: ProductFormState, index: number): ProductFormState {
  return { ...form, conversionUnits: form.conversionUnits.filter((_, i) => i !== index) };
}

export interface ChosenFile {
  type: string;
  size: number;
}

/** Why the chosen files cannot be added, or null when all of them can. */
export function refuseChosenFiles(heldCount: number, chosen: readonly ChosenFile[]): string | null {
  if (heldCount + chosen.length > MAX_PICTURES) return formMessages.tooManyPictures;
  if (chosen.some((file) => !ACCEPTED_PICTURE_TYPES.includes(file.type) || file.size > MAX_PICTURE_BYTES)) {
    return formMessages.pictureRefused;
  }
  return null;
}

/** The cover index after the picture at `removed` leaves the list. */
export function coverAfterRemoval(cover: number, removed: number): number {
  if (cover === removed) return 0;
  return cover > removed ? cover - 1 : cover;
}

/** Drops one picture; the caller releases its address when it was a new file. */
export function removePicture(form: ProductFormState, index: number): ProductFormState {
  return {
    ...form,
    images: form.images.filter((_, i) => i !== index),
    coverImage: coverAfterRemoval(form.coverImage, index),
  };
}

export function newPictureUrls(images: readonly FormPicture[]): string[] {
  return images.flatMap((image) => (image.kind === "new" ? [image.url] : []));
}

const unitKey = (unit: string) => vietnameseLower(unit.trim());

/** The form's own checks, in order; the first failing one is the error. */
export function checkForm(form: ProductFormState): string | null {
  if (form.name.trim() === "") return formMessages.nameRequired;
  if (form.salePrice <= 0) return formMessages.salePriceRequired;
  if (form.conversionUnits.length > MAX_CONVERSION_UNITS) return formMessages.tooManyConversionUnits;
  const seen = [unitKey(form.unit)];
  for (const unit of form.conversionUnits) {
    const key = unitKey(unit.unit);
    if (key === "") return formMessages.conversionUnitRequired;
    if (seen.includes(key)) return formMessages.conversionUnitsDistinct;
    seen.push(key);
    if (unit.factor <= 0) return formMessages.factorRequired;
    if (unit.salePrice <= 0) return formMessages.conversionPriceRequired;
  }
  return null;
}

export function fieldsInput(form: ProductFormState): ProductFieldsInput {
  return {
    name: form.name.trim(),
    barcode: form.barcode.trim(),
    salePrice: form.salePrice,
    latestCost: form.latestCost,
    stock: form.stock,
    unit: form.unit,
    lowStock: form.lowStock,
    status: form.status,
    conversionUnits: form.conversionUnits.map((unit) => ({
      unit: unit.unit.trim(),
      factor: unit.factor,
      salePrice: unit.salePrice,
    })),
  };
}

export function createInput(form: ProductFormState, uploads: ImageUpload[]): CreateProductInput {
  return { product: fieldsInput(form), images: uploads, coverImageIndex: form.coverImage };
}

export function updateInput(id: number, form: ProductFormState, uploads: ImageUpload[]): UpdateProductInput {
  return {
    id,
    product: fieldsInput(form),
    retainedImageIds: form.images.flatMap((image) => (image.kind === "stored" ? [image.id] : [])),
    newImages: uploads,
    coverImageIndex: form.coverImage,
  };
}

/** A chosen file as the program takes it: its bytes. */
export async function imageUpload(file: File): Promise<ImageUpload> {
  return { originalName: file.name, mimeType: file.type, bytes: new Uint8Array(await file.arrayBuffer()) };
}

export function newFiles(images: readonly FormPicture[]): File[] {
  return images.flatMap((image) => (image.kind === "new" ? [image.file] : []));
}
