/** One figure of the end-of-day pages: a label, the value and a short note. */
export function FigureCard({ label, value, note, accent }: { label: string; value: string; note: string; accent?: boolean }) {
  return (
    <article className={accent ? "eod-card eod-card--accent" : "eod-card"}>
      <span className="eod-card-label">{label}</span>
      <strong className="eod-card-value">{value}</strong>
      <small>{note}</small>
    </article>
  );
}
