import type { CSSProperties } from "react";

// How wide a short text of the end-of-day pages is drawn, in em of its own
// font, on the generous side (digits and letters at their widest in the
// page's font, bold): enough to size a figure or place a chart's labels
// without measuring, on screen and on paper alike.
export function textWidthEm(text: string): number {
  let em = 0;
  for (const c of text) em += c >= "0" && c <= "9" ? 0.68 : c === "." || c === "," ? 0.3 : /\s/u.test(c) ? 0.26 : 0.72;
  return Math.round(em * 100) / 100;
}

/** A figure's width in em as the custom property its stylesheet sizes its font by. */
export const textWidthStyle = (property: `--${string}`, text: string) =>
  ({ [property]: Math.max(1, textWidthEm(text)) }) as CSSProperties;
