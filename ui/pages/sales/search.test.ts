import { describe, expect, it } from "vitest";
import type { SaleProduct } from "./records";
import { buildSearchIndex, createProductSearch, moreResultsText, productForEnter, searchProducts } from "./search";

const product = (id: number, name: string, code = `SP${id}`, barcode = ""): SaleProduct => ({
  id, name, code, barcode, salePrice: 1000, stock: 1, unit: "cái", emoji: "", coverImageId: null,
});

const catalogue = buildSearchIndex([
  product(1, "Bánh 8935001234567 vị dâu"),
  product(2, "Sữa tươi Vinamilk", "SUA01"),
  product(3, "Nước suối", "NS500", "8935001234567"),
  product(4, "Đường cát trắng"),
  // Stored decomposed: "Kẹo" as "Ke" and a combining dot below, then "o".
  product(5, "Ke\u0323o me\u0300"),
]);

describe("matching", () => {
  it.each([
    ["sua", [2]],          // code SUA01, not the name: diacritics are not dropped
    ["SỮA", [2]],
    ["sữa tươi", [2]],
    ["  đường ", [4]],
    ["ĐƯỜNG", [4]],
    ["duong", []],
    // The same text whichever way an input method composed it.
    ["su\u031b\u0303a", [2]],
    ["SU\u031b\u0303A TU\u031bO\u031bI", [2]],
    ["kẹo mè", [5]],
    ["KẸO", [5]],
    ["8935001234567", [1, 3]],
    ["   ", []],
  ])("%j finds %j", (query, ids) => {
    expect(searchProducts(catalogue, query).shown.map((p) => p.id)).toEqual(ids);
  });

  it("without the code, sua does not find Sữa tươi", () => {
    expect(searchProducts(buildSearchIndex([product(1, "Sữa tươi", "X1")]), "sua").total).toBe(0);
  });

  it("shows 12 of 15 matches and says 3 remain", () => {
    const index = buildSearchIndex(Array.from({ length: 15 }, (_, i) => product(i + 1, `Kẹo ${i}`)));
    const result = searchProducts(index, "kẹo");
    expect([result.shown.length, result.total]).toEqual([12, 15]);
    expect(moreResultsText(result.total)).toBe("Nhập thêm ký tự để thu hẹp 3 kết quả còn lại.");
    expect(moreResultsText(12)).toBeNull();
  });
});

describe("a search typed key by key", () => {
  it("finds what a fresh search finds, whether the text grows, shrinks or changes", () => {
    const search = createProductSearch(catalogue);
    for (const text of ["s", "sữ", "sữa", "s", "n", "nư", "nướ", "", "đ", "đư", "89", "8935", "sp", "sp3", "SP", "u", "u\u031b", "u\u031b\u0303"]) {
      expect(search(text)).toEqual(searchProducts(catalogue, text));
    }
  });
});

describe("Enter in the search", () => {
  it.each([
    ["8935001234567", 3],   // the barcode wins over a name that comes first
    ["ns500", 3],           // the code, in any case
    ["vinamilk", 2],        // else the first match
    ["", undefined],
    ["không có", undefined],
  ])("%j adds %s", (query, id) => {
    expect(productForEnter(catalogue, query)?.id).toBe(id);
  });
});
