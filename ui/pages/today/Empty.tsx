/** The line a Today panel shows while it has nothing to list. */
export function Empty({ title, text }: { title: string; text: string }) {
  return (
    <div className="eod-empty">
      <strong>{title}</strong>
      <small>{text}</small>
    </div>
  );
}
