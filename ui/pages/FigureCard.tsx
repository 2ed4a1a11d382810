import type { CSSProperties, ReactNode } from "react";

/**
 * The width of a figure's text in em of its own font, on the generous side
 * (digits and letters at their widest): the card sizes the figure's font so
 * that it fits its share of the row.
 */
export function figureWidthEm(text: string): number {
  let em = 0;
  for (const c of text) em += c >= "0" && c <= "9" ? 0.68 : c === "." || c === "," ? 0.3 : /\s/u.test(c) ? 0.26 : 0.72;
  return Math.max(1, Math.round(em * 100) / 100);
}

/**
 * One figure of the end-of-day pages: a label, the value and a short note.
 * The value never breaks: it takes a smaller font, and where even that is too
 * wide, its card grows (the row wraps).
 */
export function FigureCard({ label, value, note, accent }: { label: string; value: string; note: ReactNode; accent?: boolean }) {
  const size = { "--figure-em": figureWidthEm(value) } as CSSProperties;
  return (
    <article className={accent ? "eod-card eod-card--accent" : "eod-card"}>
      <span className="eod-card-label">{label}</span>
      <strong className="eod-card-value" style={size}>
        {value}
      </strong>
      <small>{note}</small>
    </article>
  );
}
