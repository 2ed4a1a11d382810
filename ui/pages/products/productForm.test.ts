import { describe, expect, it } from "vitest";
import {
  addConversionUnit,
  changeConversionUnit,
  changeSalePrice,
  checkForm,
  coverAfterRemoval,
  emptyForm,
  formFromProduct,
  formMessages,
  refuseChosenFiles,
  removeConversionUnit,
  removePicture,
  updateInput,
  createInput,
  type FormPicture,
  type ProductFormState,
} from "./productForm";
import { product } from "./testProducts";

const form = (fields: Partial<ProductFormState> = {}): ProductFormState => ({
  ...emptyForm(),
  name: "Nước suối",
  salePrice: 10000,
  unit: "Chai",
  ...fields,
});

describe("conversion-unit prices", () => {
  it("a new conversion unit starts at factor 1 and the current price", () => {
    const next = addConversionUnit(form());
    expect(next.conversionUnits).toEqual([{ unit: "", factor: 1, salePrice: 10000 }]);
    expect(addConversionUnit(addConversionUnit(next)).conversionUnits).toHaveLength(2);
  });

  it("a new main price moves only the prices still at price × factor", () => {
    const before = form({
      conversionUnits: [
        { unit: "Lốc", factor: 6, salePrice: 60000 },
        { unit: "Thùng", factor: 24, salePrice: 55000 },
      ],
    });
    expect(changeSalePrice(before, 12000).conversionUnits.map((u) => u.salePrice)).toEqual([72000, 55000]);
  });

  it.each([
    ["a price at its default follows the factor", 10000, 60000],
    ["a price edited by hand stays", 58000, 58000],
  ])("%s", (_label, price, expected) => {
    const start = form({ conversionUnits: [{ unit: "Lốc", factor: 1, salePrice: price }] });
    const defaulted = changeConversionUnit(start, 0, { factor: 6 });
    expect(defaulted.conversionUnits[0]).toEqual({ unit: "Lốc", factor: 6, salePrice: expected });
  });

  it("removing one conversion unit keeps the other as it was", () => {
    const two = form({
      conversionUnits: [
        { unit: "Lốc", factor: 6, salePrice: 60000 },
        { unit: "Thùng", factor: 24, salePrice: 230000 },
      ],
    });
    expect(removeConversionUnit(two, 0).conversionUnits).toEqual([{ unit: "Thùng", factor: 24, salePrice: 230000 }]);
  });
});

describe("pictures", () => {
  const png = { type: "image/png", size: 1000 };
  it.each<[string, number, { type: string; size: number }[], string | null]>([
    ["six in all pass", 3, [png, png, png], null],
    ["seven in all are refused", 3, [png, png, png, png], formMessages.tooManyPictures],
    ["a GIF beside a PNG refuses both", 0, [png, { type: "image/gif", size: 10 }], formMessages.pictureRefused],
    ["exactly 5 MB passes", 0, [{ type: "image/jpeg", size: 5_242_880 }], null],
    ["one byte more is refused", 0, [{ type: "image/webp", size: 5_242_881 }], formMessages.pictureRefused],
  ])("%s", (_label, held, chosen, error) => {
    expect(refuseChosenFiles(held, chosen)).toBe(error);
  });

  it.each([
    ["removing the cover makes the first picture the cover", 2, 2, 0],
    ["removing a picture before the cover keeps the same cover", 2, 0, 1],
    ["removing a picture after the cover changes nothing", 1, 3, 1],
  ])("%s", (_label, cover, removed, next) => {
    expect(coverAfterRemoval(cover, removed)).toBe(next);
  });

  it("the update keeps stored ids in form order and counts the cover over both kinds", () => {
    const file = new File([new Uint8Array([1])], "a.png", { type: "image/png" });
    const images: FormPicture[] = [
      { kind: "stored", id: 12 },
      { kind: "stored", id: 10 },
      { kind: "stored", id: 11 },
      { kind: "new", file, url: "blob:a" },
    ];
    const edited = removePicture(form({ images, coverImage: 3 }), 2);
    const input = updateInput(7, edited, []);
    expect(input.retainedImageIds).toEqual([12, 10]);
    expect(input.coverImageIndex).toBe(2);
  });
});

describe("checkForm", () => {
  const units = (...names: string[]) => names.map((unit) => ({ unit, factor: 6, salePrice: 60000 }));
  it.each<[string, Partial<ProductFormState>, string | null]>([
    ["a complete form passes", { conversionUnits: units("Lốc", "Thùng") }, null],
    ["blank name", { name: "   ", salePrice: 0 }, formMessages.nameRequired],
    ["price 0", { salePrice: 0 }, formMessages.salePriceRequired],
    ["three conversion units", { conversionUnits: units("A", "B", "C") }, formMessages.tooManyConversionUnits],
    ["a conversion unit without a name", { conversionUnits: units(" ") }, formMessages.conversionUnitRequired],
    ["Lốc and lốc", { conversionUnits: units("Lốc", "lốc ") }, formMessages.conversionUnitsDistinct],
    ["the main unit in other letter case", { conversionUnits: units("CHAI") }, formMessages.conversionUnitsDistinct],
    ["factor 0", { conversionUnits: [{ unit: "Lốc", factor: 0, salePrice: 1 }] }, formMessages.factorRequired],
    ["price 0 of a conversion unit", { conversionUnits: [{ unit: "Lốc", factor: 2, salePrice: 0 }] }, formMessages.conversionPriceRequired],
  ])("%s", (_label, fields, error) => {
    expect(checkForm(form(fields))).toBe(error);
  });
});

describe("what is sent", () => {
  it("texts are trimmed and an edited product sends its stored stock unchanged", () => {
    const stored = product(9, {
      stock: 37,
      images: [{ id: 4, mimeType: "image/png" }],
      conversionUnits: [{ unit: "Lốc", factor: 6, salePrice: 60000 }],
    });
    const edited = { ...formFromProduct(stored), name: "  Tên mới ", barcode: " 893 " };
    edited.conversionUnits[0].unit = " Lốc ";
    const input = updateInput(9, edited, []);
    expect(input.product).toMatchObject({ name: "Tên mới", barcode: "893", stock: 37 });
    expect(input.product.conversionUnits).toEqual([{ unit: "Lốc", factor: 6, salePrice: 60000 }]);
    // The copy is the form's own: editing it leaves the product alone.
    expect(stored.conversionUnits[0].unit).toBe("Lốc");
  });

  it("a new product sends its files and cover index", () => {
    const upload = { originalName: "a.png", mimeType: "image/png", bytes: new Uint8Array([1, 2]) };
    expect(createInput(form({ coverImage: 1 }), [upload, upload])).toMatchObject({ images: [upload, upload], coverImageIndex: 1 });
  });
});
