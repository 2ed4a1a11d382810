import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { ShortcutProvider } from "../../shell/shortcuts/ShortcutProvider";
import { cleanup, render, settle, typeInto } from "../../test/render";
import { installProgram, removeProgram } from "../../test/fakeProgram";
import { SEARCH_FIELD_ID } from "./ProductSearch";
import { SalesPage } from "./SalesPage";
import { SHOWN_RESULTS } from "./search";

const CATALOGUE = 2000;
const products = Array.from({ length: CATALOGUE }, (_, i) => ({
  id: i + 1, name: `Sản phẩm ${i + 1}`, code: `SP${i + 1}`, barcode: "", salePrice: 1000, stock: 5,
  unit: "Cái", emoji: "", coverImageId: 10_000 + i,
}));

let imageReads: number[] = [];
let made = 0;
let released = 0;

beforeEach(() => {
  imageReads = [];
  made = released = 0;
  const answers: Record<string, (args: Record<string, unknown>) => unknown> = {
    sales_products_list: () => products,
    sale_drafts_list: () => [],
    units_list: () => ["Cái"],
    product_image_read: (args) => {
      imageReads.push(args.imageId as number);
      return { id: args.imageId, mimeType: "image/png", bytes: "\udc000" };
    },
  };
  // A picture's bytes come after the framed reply's text, as the program sends them.
  installProgram(({ name, args }) => {
    const answer = answers[name];
    const text = JSON.stringify(answer ? { ok: true, value: answer(JSON.parse(args)) } : { ok: false, error: { code: "unavailable", message: name } });
    return name === "product_image_read" ? { text, arrays: [new Uint8Array([0x89, 0x50, 0x4e, 0x47])] } : text;
  });
  URL.createObjectURL = vi.fn(() => `blob:${++made}`);
  URL.revokeObjectURL = vi.fn(() => void released++);
});

afterEach(() => {
  removeProgram();
});

/** Lets the page's reads, its picture cache's wait and its fetches run. */
async function idle(ms: number) {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, ms));
  });
  await settle();
}

describe("the Sales page's product pictures", () => {
  it("reads only the pictures of the tiles on screen, and releases them when the page leaves", async () => {
    render(
      <ShortcutProvider>
        <SalesPage />
      </ShortcutProvider>,
    );
    await idle(50);
    // A large catalogue is loaded, and no picture is read before a tile shows it.
    expect(imageReads).toEqual([]);

    typeInto(document.getElementById(SEARCH_FIELD_ID) as HTMLInputElement, "Sản phẩm");
    // Until the tiles show and every read picture is drawn, however slow the machine; then a
    // moment more, in which a read of a tile off screen would still arrive.
    const drawn = () => document.querySelectorAll("img.sales-product-picture").length;
    for (const deadline = Date.now() + 20_000; ; await idle(20)) {
      const shown = document.querySelectorAll(".sales-product-picture").length === SHOWN_RESULTS;
      if (shown && imageReads.length > 0 && drawn() === imageReads.length) break;
      if (Date.now() > deadline) throw new Error("timed out waiting for the pictures of the tiles");
    }
    await idle(100);
    const tiles = document.querySelectorAll(".sales-product-picture");
    expect(tiles.length).toBe(SHOWN_RESULTS);
    expect(new Set(imageReads).size).toBe(imageReads.length);
    expect(imageReads.length).toBeGreaterThan(0);
    expect(imageReads.length).toBeLessThanOrEqual(SHOWN_RESULTS);
    expect(document.querySelectorAll("img.sales-product-picture").length).toBe(imageReads.length);

    cleanup();
    expect(released).toBe(made);
    // A 2000-product catalogue searched and drawn: seconds on a loaded machine.
  }, 30_000);
});
