// The filter field's text as typed, outside the page's state: a key renders
// nothing; the field holds its text and the list's busy mark is set on the
// element (the cards follow in a later render, see ProductsPage).
export interface TypedText {
  get(): string;
  set(text: string): void;
  subscribe(listener: () => void): () => void;
}

export function typedText(initial = ""): TypedText {
  let text = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => text,
    set(next) {
      if (next === text) return;
      text = next;
      listeners.forEach((listener) => listener());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
