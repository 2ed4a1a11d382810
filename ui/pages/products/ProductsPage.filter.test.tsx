// The Products filter field, which holds its own text: the list is marked
// busy at once and the cards follow in the task after the key's frame; a key
// that acts on the cards makes them follow at once; "Xóa lọc" and "Xóa bộ
// lọc" empty the field; the field opens again with its text after the form.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act } from "react";
import { ShortcutProvider } from "../../shell/shortcuts/ShortcutProvider";
import { byText, cleanup, press, render, settle, typeInto } from "../../test/render";
import { installProgram, removeProgram } from "../../test/fakeProgram";
import { ProductsPage } from "./ProductsPage";
import { product } from "./testProducts";

const CATALOGUE = [
  product(1, { name: "Kẹo dừa" }),
  product(2, { name: "Kẹo gừng" }),
  product(3, { name: "Bánh quy" }),
];

beforeEach(() => {
  const answers: Record<string, unknown> = { products_list: CATALOGUE, units_list: ["Gói"] };
  installProgram(({ name }) =>
    JSON.stringify(name in answers ? { ok: true, value: answers[name] } : { ok: false, error: { code: "unavailable", message: name } }),
  );
});

afterEach(() => {
  cleanup();
  removeProgram();
});

const field = () => document.getElementById("product-keyword") as HTMLInputElement;
const busy = () => document.querySelector(".products-list")?.getAttribute("aria-busy");
const cardNames = () => [...document.querySelectorAll(".product-card__title strong")].map((e) => e.textContent);
/** Until the first task after the next frame has run. */
const afterFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
const click = (text: string) => act(() => byText(text)!.click());

async function openPage() {
  render(
    <ShortcutProvider>
      <ProductsPage />
    </ShortcutProvider>,
  );
  await settle();
  await settle();
  expect(cardNames()).toEqual(["Kẹo dừa", "Kẹo gừng", "Bánh quy"]);
  expect(busy()).toBe("false");
}

describe("the Products filter field", () => {
  it("marks the list busy at a key, the cards follow after the key's frame, and the clear buttons empty the field", async () => {
    await openPage();
    field().focus();
    typeInto(field(), "kẹo");
    expect(busy()).toBe("true");
    expect(cardNames()).toHaveLength(3);
    await afterFrame();
    await settle();
    expect(busy()).toBe("false");
    expect(cardNames()).toEqual(["Kẹo dừa", "Kẹo gừng"]);

    click("Xóa lọc");
    expect(field().value).toBe("");
    expect(busy()).toBe("false");
    expect(cardNames()).toHaveLength(3);

    // A keyword with no card, then the empty list's own button.
    typeInto(field(), "xyz");
    await afterFrame();
    await settle();
    expect(byText("Không tìm thấy hàng hóa")).toBeDefined();
    click("Xóa bộ lọc");
    expect(field().value).toBe("");
    expect(cardNames()).toHaveLength(3);
    // A clear while the cards still wait drops the late text.
    typeInto(field(), "bánh");
    click("Xóa lọc");
    await afterFrame();
    await settle();
    expect(field().value).toBe("");
    expect(busy()).toBe("false");
    expect(cardNames()).toHaveLength(3);
  });

  it.each([
    ["a key that acts on the cards", () => press("F4", {}, field())],
    ["leaving the field", () => act(() => field().blur())],
  ])("makes the cards follow the text at once: %s", async (_, settleBy) => {
    await openPage();
    field().focus();
    typeInto(field(), "gừng");
    expect(busy()).toBe("true");
    settleBy();
    expect(busy()).toBe("false");
    expect(cardNames()).toEqual(["Kẹo gừng"]);
  });

  it("drops the busy mark when the text comes back to the cards' own, and keeps the text when the form opens and closes", async () => {
    await openPage();
    field().focus();
    typeInto(field(), "k");
    press("Backspace", {}, field());
    typeInto(field(), "");
    // Back to the text the cards show: nothing waits, nothing is busy.
    expect(busy()).toBe("false");
    typeInto(field(), "bánh");
    await afterFrame();
    await settle();
    press("n", { ctrlKey: true }, field());
    await settle();
    expect(field()).toBeNull();
    press("Escape");
    await settle();
    expect(field().value).toBe("bánh");
    expect(busy()).toBe("false");
    expect(cardNames()).toEqual(["Bánh quy"]);
  });
});
