// The shared rule of the money and quantity fields: while one shows a text it
// refused, the form it belongs to is refused with its message and the focus
// goes into it, whatever value the form still holds from before.
import { afterEach, describe, expect, it } from "vitest";
import { act, useState } from "react";
import { MoneyInput } from "./MoneyInput";
import { QuantityInput } from "./QuantityInput";
import { messages, type NumericValue } from "./amount";
import { refuseSubmit, refusedField } from "./refusals";
import { cleanup, render, typeInto } from "../../test/render";

afterEach(cleanup);

const byId = (id: string) => document.getElementById(id) as HTMLInputElement;

/** Two forms: a line (quantity at most 49, price at least 1) and, apart, a cash field. */
function Forms({ sent }: { sent: { quantity: NumericValue; price: NumericValue }[] }) {
  const [quantity, setQuantity] = useState<NumericValue>(1);
  const [price, setPrice] = useState<NumericValue>(22000);
  const [cash, setCash] = useState<NumericValue>("");
  const [shown, setShown] = useState(true);
  const [error, setError] = useState("");
  return (
    <>
      <form id="line">
        {shown && <QuantityInput id="quantity" min={1} max={49} value={quantity} onValueChange={setQuantity} />}
        <MoneyInput id="price" min={1} value={price} onValueChange={setPrice} />
        <button
          type="button"
          id="save"
          onClick={() => {
            const refused = refuseSubmit("#line");
            if (refused) setError(refused);
            else sent.push({ quantity, price });
          }}
        />
        <button type="button" id="hide" onClick={() => setShown(false)} />
        <p id="error">{error}</p>
      </form>
      <div id="cash-form">
        <MoneyInput id="cash" value={cash} onValueChange={setCash} />
      </div>
    </>
  );
}

const click = (id: string) => act(() => byId(id).click());

describe("refusals", () => {
  it.each<[string, [string, string][], string, string]>([
    ["a quantity over its maximum", [["quantity", "9"], ["quantity", "999"]], messages.aboveMax(49), "quantity"],
    ["a price with a comma", [["price", "1"], ["price", "1,5"]], messages.typedCharacter, "price"],
    ["a price of 0", [["price", "0"]], messages.belowMin(1), "price"],
    ["a digit after a currency mark", [["price", "12đ"], ["price", "12đ3"]], messages.typedCurrency, "price"],
    ["17 nines", [["price", "9".repeat(15)], ["price", "9".repeat(17)]], messages.typedTooLarge, "price"],
  ])("%s: the save gets the field's message, the focus goes into it, nothing is sent", (_label, typing, message, focused) => {
    const sent: { quantity: NumericValue; price: NumericValue }[] = [];
    render(<Forms sent={sent} />);
    for (const [id, text] of typing) typeInto(byId(id), text);
    byId("cash").focus();
    click("save");
    expect(sent).toEqual([]);
    expect(document.getElementById("error")?.textContent).toBe(message);
    expect(document.activeElement?.id).toBe(focused);
  });

  it("the first refused field in page order wins; a refusal in another form does not count", () => {
    const sent: { quantity: NumericValue; price: NumericValue }[] = [];
    render(<Forms sent={sent} />);
    typeInto(byId("price"), "1,5");
    typeInto(byId("quantity"), "50");
    expect(refusedField("#line")?.field.id).toBe("quantity");
    typeInto(byId("quantity"), "5");
    typeInto(byId("price"), "15");
    typeInto(byId("cash"), "12a");
    expect(refusedField()?.field.id).toBe("cash");
    click("save");
    expect(sent).toEqual([{ quantity: 5, price: 15 }]);
  });

  it("a field that leaves the page refuses nothing any more", () => {
    render(<Forms sent={[]} />);
    typeInto(byId("quantity"), "999");
    expect(refusedField()?.message).toBe(messages.aboveMax(49));
    click("hide");
    expect(refusedField()).toBeNull();
  });
});
