// The Debts search box with the book it filters: the keys typed before a
// pause make one list call with the last text, whatever the book did
// meanwhile; the page draws only when the keyword turns empty or not; another
// book empties the box.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { cleanup, render, typeInto } from "../../test/render";
import { installProgram, removeProgram, type Call } from "../../test/fakeProgram";
import { AccountSearch, ACCOUNT_SEARCH_ID } from "./AccountSearch";
import { LIST_DELAY_MS, useDebtBook } from "./useDebtBook";

let calls: Call[] = [];
let drawings = 0;
let book: ReturnType<typeof useDebtBook>;

beforeEach(() => {
  vi.useFakeTimers();
  calls = installProgram(() => JSON.stringify({ ok: true, value: [] }));
  drawings = 0;
});

afterEach(() => {
  cleanup();
  removeProgram();
  vi.useRealTimers();
});

function Page() {
  book = useDebtBook(() => undefined);
  drawings++;
  return <AccountSearch onKeyword={book.setKeyword} emptiedBy={book.keywordEmptiedBy} />;
}

const field = () => document.getElementById(ACCOUNT_SEARCH_ID) as HTMLInputElement;
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms).then(() => undefined));
const listCalls = () =>
  calls.filter((c) => c.name === "debt_accounts_list").map((c) => JSON.parse(c.args).filter as { partyKind: string; keyword: string });

async function opened() {
  render(<Page />);
  await wait(LIST_DELAY_MS);
  calls.length = 0;
}

describe("the Debts search box", () => {
  it("draws the page only when the keyword turns empty or not, and loads once per pause with the last text", async () => {
    await opened();
    const before = drawings;
    for (const text of ["k", "kh", "kha"]) typeInto(field(), text);
    expect(drawings - before).toBe(1);
    expect(book.hasKeyword).toBe(true);
    await wait(LIST_DELAY_MS - 1);
    expect(listCalls()).toEqual([]);
    await wait(1);
    expect(listCalls()).toEqual([{ partyKind: "customer", keyword: "kha" }]);

    const clear = document.querySelector<HTMLButtonElement>("button[aria-label='Xóa từ khóa']")!;
    act(() => clear.click());
    expect(field().value).toBe("");
    expect(book.hasKeyword).toBe(false);
    expect(document.querySelector("button[aria-label='Xóa từ khóa']")).toBeNull();
    await wait(LIST_DELAY_MS);
    expect(listCalls()).toEqual([{ partyKind: "customer", keyword: "kha" }, { partyKind: "customer", keyword: "" }]);
  });

  it.each([
    ["keys then another book", ["k", "switch"]],
    ["another book then keys", ["switch", "k"]],
  ])("%s: one load after the last change, with what the box shows", async (_name, steps) => {
    await opened();
    for (const step of steps) {
      if (step === "switch") act(() => book.switchBook("supplier"));
      else typeInto(field(), step);
    }
    const shown = field().value;
    expect(shown).toBe(steps.at(-1) === "switch" ? "" : steps.at(-1));
    expect(book.hasKeyword).toBe(shown !== "");
    await wait(LIST_DELAY_MS);
    expect(listCalls()).toEqual([{ partyKind: "supplier", keyword: shown }]);
  });
});
