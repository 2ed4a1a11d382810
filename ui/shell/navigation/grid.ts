// Arithmetic of keyboard movement in lists and grids. No wrapping: a row's
// end never jumps to the next row, which keeps a cashier's eye on one line.

export function gridMove(index: number, count: number, columns: number, key: string): number {
  if (index < 0 || count <= 0) return -1;
  const cols = Math.max(1, columns);
  const column = index % cols;
  switch (key) {
    case "ArrowLeft":
      return column > 0 ? index - 1 : index;
    case "ArrowRight":
      return column < cols - 1 && index + 1 < count ? index + 1 : index;
    case "ArrowUp":
      return index - cols >= 0 ? index - cols : index;
    case "ArrowDown":
      return index + cols < count ? index + cols : index;
    default:
      return index;
  }
}

/** Counts the tracks of a grid-template-columns value, ignoring blanks inside parentheses. */
export function countGridTracks(template: string): number {
  let depth = 0;
  let tracks = 0;
  let inTrack = false;
  for (const ch of template.trim()) {
    if (ch === "(") depth++;
    if (ch === ")") depth--;
    if (/\s/.test(ch) && depth === 0) {
      inTrack = false;
      continue;
    }
    if (!inTrack) {
      tracks++;
      inTrack = true;
    }
  }
  return Math.max(1, tracks);
}

/** The column count of a grid region, read from where its items lie. */
export function gridColumnCount(region: HTMLElement | null): number {
  if (!region) return 1;
  const items = Array.from(region.querySelectorAll<HTMLElement>("[data-arrow-navigation-item]"));
  if (items.length >= 2) {
    const firstTop = items[0].getBoundingClientRect().top;
    const nextRow = items.findIndex((item) => Math.abs(item.getBoundingClientRect().top - firstTop) > 1);
    return nextRow > 0 ? nextRow : items.length;
  }
  const template = getComputedStyle(region).gridTemplateColumns;
  return template && template !== "none" ? countGridTracks(template) : 1;
}

export function regionLocalKeys(orientation: "vertical" | "grid" | undefined, extra: readonly string[] = []): string {
  const base =
    orientation === "grid"
      ? ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "Enter"]
      : ["ArrowUp", "ArrowDown", "Home", "End", "Enter"];
  return [...base, ...extra].join(" ");
}
