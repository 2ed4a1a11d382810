import { Fragment } from "react";
import "./common.css";

/**
 * An amount ("1.000.000.000.000.000 đ") that may break after a group
 * separator where its cell is narrower than it, never before its currency
 * mark: it wraps inside its own cell instead of running under the next one.
 * Its text is unchanged.
 */
export function BreakableAmount({ text }: { text: string }) {
  const groups = text.split(/(?<=\.)/u);
  const tail = groups.pop() ?? "";
  return (
    <>
      {groups.map((group, i) => (
        <Fragment key={i}>
          {group}
          <wbr />
        </Fragment>
      ))}
      <span className="breakable-amount-tail">{tail}</span>
    </>
  );
}
