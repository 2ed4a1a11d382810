// The search box over the account list. It holds its own text, so a key draws
// the box alone; the page hears of each text through onKeyword, which loads
// the list at a pause in typing.
import { memo, useState } from "react";
import { Search, X } from "lucide-react";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";

export const ACCOUNT_SEARCH_ID = "debt-account-search";

interface Props {
  onKeyword: (text: string) => void;
  /** A change of it empties the box (another book was opened). */
  emptiedBy: number;
}

export const AccountSearch = memo(function AccountSearch({ onKeyword, emptiedBy }: Props) {
  const [text, setText] = useState("");
  const [emptied, setEmptied] = useState(emptiedBy);
  if (emptied !== emptiedBy) {
    setEmptied(emptiedBy);
    setText("");
  }
  const change = (next: string) => {
    setText(next);
    onKeyword(next);
  };
  return (
    <div className="page-search debt-search">
      <Search size={18} aria-hidden="true" />
      <input
        id={ACCOUNT_SEARCH_ID}
        type="text"
        autoComplete="off"
        spellCheck={false}
        placeholder="Tìm tên, số điện thoại hoặc ghi chú..."
        aria-label="Tìm tên, số điện thoại hoặc ghi chú"
        value={text}
        onChange={(e) => change(e.target.value)}
      />
      {text !== "" && (
        <button type="button" className="page-icon-button" aria-label="Xóa từ khóa" onClick={() => change("")}>
          <X size={16} />
        </button>
      )}
      <ShortcutKey shortcut="F2" />
    </div>
  );
});
