// The account list across a reload: the rows stay drawn under the spinner,
// an answer with the same accounts shows the very same rows again, and what
// changed (an account, the selection) still reaches them.
import { afterEach, describe, expect, it } from "vitest";
import { act, useState } from "react";
import type { DebtAccount } from "../../shell/records";
import { cleanup, render } from "../../test/render";
import { AccountList } from "./AccountList";

const account = (id: number, balance: number): DebtAccount => ({
  id, partyKind: "customer", name: `Khách thử ${id}`, phone: "", balance, note: "", lastTransactionAt: "",
});

interface Shown {
  rows: DebtAccount[];
  selectedId: number | null;
  loading: boolean;
}

let show: (change: Partial<Shown>) => void = () => undefined;

function Harness({ initial }: { initial: Shown }) {
  const [shown, setShown] = useState(initial);
  show = (change) => act(() => setShown((current) => ({ ...current, ...change })));
  return (
    <AccountList
      rows={shown.rows}
      selectedId={shown.selectedId}
      loading={shown.loading}
      disabled={false}
      hasKeyword={false}
      settledShown={false}
      partyWord="khách"
      onSelect={(id) => show({ selectedId: id })}
      onFocusFallback={() => undefined}
    />
  );
}

const rowOf = (page: HTMLElement, id: number) => page.querySelector<HTMLElement>(`[data-account-id="${id}"]`);
const listbox = (page: HTMLElement) => page.querySelector<HTMLElement>("[role=listbox]")!;

afterEach(cleanup);

describe("the account list across a reload", () => {
  const rows = [account(1, 5000), account(2, 7000), account(3, 9000)];

  it("keeps its rows under the spinner and shows the same rows for the same answer", () => {
    const page = render(<Harness initial={{ rows, selectedId: 2, loading: false }} />);
    const drawn = [1, 2, 3].map((id) => rowOf(page, id));
    expect(page.querySelector("[role=status]")).toBeNull();

    show({ loading: true });
    expect(page.querySelector("[role=status]")?.textContent).toContain("Đang tải sổ nợ");
    expect(listbox(page).hidden).toBe(true);

    show({ loading: false });
    expect(page.querySelector("[role=status]")).toBeNull();
    expect(listbox(page).hidden).toBe(false);
    expect([1, 2, 3].map((id) => rowOf(page, id))).toEqual(drawn);
    expect(drawn.every((row) => row?.isConnected)).toBe(true);
  });

  it("still draws a changed account, the selection and the row that takes Tab", () => {
    const page = render(<Harness initial={{ rows, selectedId: 2, loading: false }} />);
    expect(rowOf(page, 2)?.className).toContain("is-selected");
    expect(rowOf(page, 2)?.tabIndex).toBe(0);

    show({ selectedId: 3 });
    expect(rowOf(page, 2)?.className).not.toContain("is-selected");
    expect(rowOf(page, 2)?.tabIndex).toBe(-1);
    expect(rowOf(page, 3)?.className).toContain("is-selected");
    expect(rowOf(page, 3)?.getAttribute("aria-selected")).toBe("true");
    expect(rowOf(page, 3)?.tabIndex).toBe(0);

    show({ rows: [rows[0], rows[1], account(3, 0)] });
    expect(rowOf(page, 3)?.textContent).toContain("Đã trả hết");

    show({ rows: [], loading: false });
    expect(page.querySelector("[role=listbox]")).toBeNull();
    expect(page.textContent).toContain("Chưa có khoản nợ nào");
  });
});
