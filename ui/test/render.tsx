// A small harness for component tests: render into the document, press keys
// the way the browser delivers them, type into fields.
import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement | null = null;

export function render(node: ReactNode): HTMLElement {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() => root!.render(node));
  return container;
}

export function cleanup() {
  act(() => root?.unmount());
  container?.remove();
  root = null;
  container = null;
}

type Mods = Partial<Pick<KeyboardEventInit, "ctrlKey" | "altKey" | "shiftKey" | "metaKey" | "repeat" | "code">>;

/** Dispatches a key press on the focused element (or the given one); returns the event. */
export function press(key: string, mods: Mods = {}, target: Element | null = document.activeElement): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods });
  act(() => {
    (target ?? document.body).dispatchEvent(event);
  });
  return event;
}

/** Sets a field's text as typing does and fires the input event React listens to. */
export function typeInto(input: HTMLInputElement, text: string, caret = text.length) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, text);
    input.setSelectionRange(caret, caret);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

export async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

export const byText = (text: string) =>
  Array.from(document.querySelectorAll<HTMLElement>("button, h1, h2, h3, p, span, small, strong")).find(
    (element) => element.textContent?.trim() === text,
  );
