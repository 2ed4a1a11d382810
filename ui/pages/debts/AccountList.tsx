// The accounts of one book, with roving keyboard focus. Kept apart from the
// search box so a key stroke in the box does not draw the rows again.
import { forwardRef, memo, useImperativeHandle } from "react";
import { Loader2, Phone, Users } from "lucide-react";
import type { DebtAccount } from "../../shell/records";
import { useArrowNavigation } from "../../shell/navigation/useArrowNavigation";
import { formatDebtDate, formatDebtMoney } from "./format";

export interface AccountListHandle {
  requestFocusRestore: () => void;
}

interface Props {
  rows: readonly DebtAccount[];
  selectedId: number | null;
  loading: boolean;
  disabled: boolean;
  hasKeyword: boolean;
  settledShown: boolean;
  partyWord: string;
  onSelect: (id: number) => void;
  onFocusFallback: () => void;
}

const initials = (name: string) =>
  name
    .trim()
    .split(/\s+/)
    .slice(-2)
    .map((word) => word[0] ?? "")
    .join("")
    .toLocaleUpperCase("vi");

// Rows in groups of this many, each group skipped whole while out of sight
// (debts.css gives a full group's height).
const GROUP_SIZE = 50;

function groupsOf(rows: readonly DebtAccount[]): DebtAccount[][] {
  const groups: DebtAccount[][] = [];
  for (let i = 0; i < rows.length; i += GROUP_SIZE) groups.push(rows.slice(i, i + GROUP_SIZE));
  return groups;
}

export const AccountList = memo(
  forwardRef<AccountListHandle, Props>(function AccountList(props, ref) {
    const { rows, selectedId, loading } = props;
    const navigation = useArrowNavigation<number>({
      itemIds: rows.map((row) => row.id),
      activeId: selectedId,
      onActiveChange: props.onSelect,
      onActivate: props.onSelect,
      orientation: "vertical",
      focusStyle: "row",
      disabled: props.disabled || loading,
      focusFallback: props.onFocusFallback,
    });
    const { requestFocusRestore } = navigation;
    useImperativeHandle(ref, () => ({ requestFocusRestore }), [requestFocusRestore]);

    if (loading)
      return (
        <div className="page-empty debt-list-state" role="status">
          <Loader2 size={24} className="debt-spin" aria-hidden="true" />
          <span>Đang tải sổ nợ...</span>
        </div>
      );
    if (rows.length === 0)
      return (
        <div className="page-empty debt-list-state">
          <Users size={28} aria-hidden="true" />
          <strong>{props.hasKeyword ? "Không tìm thấy kết quả" : "Chưa có khoản nợ nào"}</strong>
          <span>
            {props.settledShown ? `Hãy thêm ${props.partyWord} đầu tiên.` : "Bật “Hiện cả đã trả hết” để xem toàn bộ."}
          </span>
        </div>
      );
    const row = (account: DebtAccount) => {
      const settled = account.balance <= 0;
      const item = navigation.getItemProps(account.id, {
        className: account.id === selectedId ? "debt-account is-selected" : "debt-account",
      });
      return (
        <li key={account.id} role="option" aria-selected={account.id === selectedId} data-account-id={account.id} {...item}>
          <span className="debt-avatar" aria-hidden="true">
            {initials(account.name)}
          </span>
          <span className="debt-account-text">
            <strong>{account.name}</strong>
            <small>
              {account.phone !== "" ? (
                <>
                  <Phone size={12} aria-hidden="true" /> {account.phone}
                </>
              ) : account.note !== "" ? (
                account.note
              ) : (
                "Không có số điện thoại"
              )}
            </small>
          </span>
          <span className="debt-account-balance">
            <small>{settled ? "Đã trả hết" : "Còn nợ"}</small>
            <strong className={settled ? "is-settled" : undefined}>{formatDebtMoney(account.balance)}</strong>
            <small>Gần nhất {formatDebtDate(account.lastTransactionAt)}</small>
          </span>
        </li>
      );
    };
    return (
      <div className="debt-accounts" role="listbox" aria-label={`Danh sách ${props.partyWord}`} {...navigation.regionProps}>
        {groupsOf(rows).map((group) => (
          <ul key={group[0].id} role="none" className={group.length === GROUP_SIZE ? "debt-account-group is-full" : "debt-account-group"}>
            {group.map(row)}
          </ul>
        ))}
      </div>
    );
  }),
);
