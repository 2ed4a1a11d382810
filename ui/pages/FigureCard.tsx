import type { ReactNode } from "react";
import { textWidthStyle } from "./textWidth";

/**
 * One figure of the end-of-day pages: a label, the value and a short note.
 * The value never breaks: it takes a smaller font, and where even that is too
 * wide, its card grows (the row wraps).
 */
export function FigureCard({ label, value, note, accent }: { label: string; value: string; note: ReactNode; accent?: boolean }) {
  // The card sizes the figure's font from its width (endOfDay.css).
  const size = textWidthStyle("--figure-em", value);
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
