// The Debts dialog's Enter: what the help calls it at each step, that it is
// out of force while a save runs, and that only Enter submits as Enter.
import { afterEach, describe, expect, it } from "vitest";
import { act, useState } from "react";
import type { DebtAccount } from "../../shell/records";
import { ShortcutProvider } from "../../shell/shortcuts/ShortcutProvider";
import { cleanup, press, render } from "../../test/render";
import { DebtDialog, type DialogKind } from "./DebtDialog";

afterEach(cleanup);

const LAN: DebtAccount = { id: 1, partyKind: "customer", name: "Chị Lan", phone: "", balance: 50000, note: "", lastTransactionAt: "" };

/** The page's part: the dialog's state, and each submit with its `fromEnter`. */
function Page({ kind, saving, startConfirming, submits }: { kind: DialogKind; saving: boolean; startConfirming: boolean; submits: boolean[] }) {
  const [confirming, setConfirming] = useState(startConfirming);
  return (
    <DebtDialog
      kind={kind}
      book="customer"
      account={LAN}
      fields={{ name: "Chị Lan", phone: "", note: "Nhập nhầm", amount: 45000 }}
      confirming={confirming}
      saving={saving}
      error=""
      onChange={() => undefined}
      onSubmit={(fromEnter) => {
        submits.push(fromEnter);
        if (kind === "adjust") setConfirming(!confirming);
      }}
      onClose={() => undefined}
    />
  );
}

function open(kind: DialogKind, saving: boolean, confirming = false) {
  const submits: boolean[] = [];
  render(
    <ShortcutProvider>
      <Page kind={kind} saving={saving} startConfirming={confirming} submits={submits} />
    </ShortcutProvider>,
  );
  return submits;
}

/** The help's rows for the dialog, as "label: keys"; the help is closed again after. */
function dialogHelpRows(): string[] {
  press("F1", {}, document.getElementById("debt-note"));
  const group = Array.from(document.querySelectorAll(".shortcut-help-group")).find((g) => g.querySelector("h3")?.textContent === "Hộp thoại sổ nợ");
  const rows = Array.from(group?.querySelectorAll(".shortcut-help-row") ?? []).map(
    (row) => `${row.firstElementChild?.textContent}: ${row.querySelector(".shortcut-help-keys")?.textContent}`,
  );
  press("Escape");
  expect(document.querySelector(".shortcut-help-dialog")).toBeNull();
  return rows;
}

const SAVE_STEP = ["Lưu bước hiện tại: Enter"];

describe("the Debts dialog's Enter", () => {
  it.each<[DialogKind, boolean, boolean, string[]]>([
    ["create", false, false, SAVE_STEP],
    ["payment", false, false, SAVE_STEP],
    ["add_debt", false, false, SAVE_STEP],
    ["adjust", false, false, SAVE_STEP],
    ["adjust", true, false, ["Quay lại kiểm tra: Enter"]],
    // Only the adjustment has a warning to go back from.
    ["payment", true, false, SAVE_STEP],
    ["payment", false, true, []],
    ["adjust", true, true, []],
  ])("%s, confirming %s, saving %s: the help lists %j", (kind, confirming, saving, rows) => {
    const submits = open(kind, saving, confirming);
    expect(dialogHelpRows()).toEqual(rows);
    // Out of force while saving: Enter in the note is the note's own.
    const event = press("Enter", {}, document.getElementById("debt-note"));
    expect(submits).toEqual(saving ? [] : [true]);
    expect(event.defaultPrevented).toBe(!saving);
  });

  it("the adjustment's label follows its step; the button submits not as Enter", () => {
    const submits = open("adjust", false);
    press("Enter", {}, document.getElementById("debt-amount"));
    expect(submits).toEqual([true]);
    expect(dialogHelpRows()).toEqual(["Quay lại kiểm tra: Enter"]);
    act(() => document.querySelector<HTMLButtonElement>(".debt-dialog-submit")!.click());
    expect(submits).toEqual([true, false]);
    expect(dialogHelpRows()).toEqual(SAVE_STEP);
  });
});
