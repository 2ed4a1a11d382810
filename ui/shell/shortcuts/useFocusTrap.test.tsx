import { afterEach, describe, expect, it } from "vitest";
import { act, useEffect, useRef, useState } from "react";
import { useFocusTrap } from "./useFocusTrap";
import { cleanup, press, render } from "../../test/render";

afterEach(cleanup);

/** A dialog as the shell's are written: trapped first, then its first button focused. */
function Dialog({ name }: { name: string }) {
  const ref = useRef<HTMLElement>(null);
  useFocusTrap(ref);
  useEffect(() => ref.current?.querySelector("button")?.focus(), []);
  return (
    <section ref={ref} tabIndex={-1}>
      <button type="button">{name} 1</button>
      <button type="button">{name} 2</button>
    </section>
  );
}

let showSecond: (shown: boolean) => void = () => undefined;

function Screen() {
  const [second, setSecond] = useState(false);
  showSecond = setSecond;
  return (
    <>
      <button type="button" id="behind">
        behind
      </button>
      <Dialog name="help" />
      {second && <Dialog name="close" />}
    </>
  );
}

const focused = () => document.activeElement?.textContent;

describe("useFocusTrap", () => {
  it("cycles Tab and Shift+Tab inside and brings back a focus that leaves", () => {
    render(<Screen />);
    expect(focused()).toBe("help 1");
    press("Tab");
    expect(focused()).toBe("help 2");
    press("Tab");
    expect(focused()).toBe("help 1");
    press("Tab", { shiftKey: true });
    expect(focused()).toBe("help 2");
    act(() => document.getElementById("behind")!.focus());
    expect(focused()).toBe("help 1");
  });

  it("a dialog opened over another holds the focus, and gives it back when it closes", () => {
    render(<Screen />);
    act(() => showSecond(true));
    expect(focused()).toBe("close 1");
    press("Tab");
    press("Tab");
    expect(focused()).toBe("close 1");
    act(() => showSecond(false));
    press("Tab");
    expect(focused()).toBe("help 1");
  });
});
