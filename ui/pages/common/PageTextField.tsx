// A labelled text field of the Purchases and Debts pages, and the marks its
// label may carry.
import type { ReactNode } from "react";

const Optional = () => <span className="optional">(không bắt buộc)</span>;
export const Required = () => <b className="required"> *</b>;

interface Props {
  id: string;
  label: ReactNode;
  /** "(không bắt buộc)" or a red star after the label. */
  mark?: "optional" | "required";
  value: string;
  onChange: (text: string) => void;
  maxLength: number;
  placeholder: string;
  /** A textarea instead of a one-line input. */
  multiline?: boolean;
}

export function PageTextField({ id, label, mark, value, onChange, maxLength, placeholder, multiline }: Props) {
  return (
    <label className="page-field">
      <span>
        {label}
        {mark === "optional" && (
          <>
            {" "}
            <Optional />
          </>
        )}
        {mark === "required" && <Required />}
      </span>
      {multiline ? (
        <textarea id={id} maxLength={maxLength} placeholder={placeholder} value={value} onChange={(e) => onChange(e.target.value)} />
      ) : (
        <input
          id={id}
          type="text"
          maxLength={maxLength}
          autoComplete="off"
          placeholder={placeholder}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
      )}
    </label>
  );
}
