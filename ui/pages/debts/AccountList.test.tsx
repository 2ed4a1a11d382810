// The account list as its rows and selection change: a changed account, the
// selection and the row that takes Tab reach the rows; no rows, no list.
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

afterEach(cleanup);

describe("the account list as its rows change", () => {
  const rows = [account(1, 5000), account(2, 7000), account(3, 9000)];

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
