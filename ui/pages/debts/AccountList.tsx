// The accounts of one book, with roving keyboard focus. Kept apart from the
// search box so a key stroke in the box does not draw the rows again.
import { forwardRef, memo, useCallback, useEffect, useImperativeHandle, useRef, useState } from "react";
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

// Rows in groups of this many. Only the groups near the list's visible part
// hold their rows; the others are empty boxes of a full group's height
// (debts.css), so a list loaded again after a key builds a few dozen rows,
// not thousands.
const GROUP_SIZE = 20;
// How far beyond the visible part a group still holds its rows: about one
// group, so a scroll shows rows already built.
const NEAR_MARGIN = "1500px 0px";

function groupsOf(rows: readonly DebtAccount[]): DebtAccount[][] {
  const groups: DebtAccount[][] = [];
  for (let i = 0; i < rows.length; i += GROUP_SIZE) groups.push(rows.slice(i, i + GROUP_SIZE));
  return groups;
}

/**
 * Which groups (by index) are near the list's visible part, as the web view
 * reports them; before its first report, the first two. Without an observer
 * (tests) every group counts as near.
 */
function useNearGroups() {
  const [near, setNear] = useState<ReadonlySet<number>>(() => new Set([0, 1]));
  const observer = useRef<IntersectionObserver | null>(null);
  const observeRegion = useCallback((node: HTMLElement | null) => {
    observer.current?.disconnect();
    observer.current = null;
    if (!node || typeof IntersectionObserver === "undefined") return;
    observer.current = new IntersectionObserver(
      (entries) =>
        setNear((current) => {
          let next: Set<number> | null = null;
          for (const entry of entries) {
            // A group gone from the page says nothing of the one now at its place.
            if (!entry.target.isConnected) {
              observer.current?.unobserve(entry.target);
              continue;
            }
            const index = Number((entry.target as HTMLElement).dataset.group);
            if (entry.isIntersecting === current.has(index)) continue;
            next ??= new Set(current);
            if (entry.isIntersecting) next.add(index);
            else next.delete(index);
          }
          return next ?? current;
        }),
      { root: node, rootMargin: NEAR_MARGIN },
    );
    for (const group of node.children) observer.current.observe(group);
  }, []);
  useEffect(() => () => observer.current?.disconnect(), []);
  const observeGroup = useCallback((node: HTMLElement | null) => {
    if (node) observer.current?.observe(node);
  }, []);
  const isNear = (index: number) => typeof IntersectionObserver === "undefined" || near.has(index);
  return { observeRegion, observeGroup, isNear };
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
    const near = useNearGroups();
    const { observeRegion } = near;
    const navigationRegion = useRef(navigation.regionProps.ref);
    navigationRegion.current = navigation.regionProps.ref;
    const attachRegion = useCallback(
      (node: HTMLElement | null) => {
        navigationRegion.current(node);
        observeRegion(node);
      },
      [observeRegion],
    );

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
    const row = (account: DebtAccount, position: number) => {
      const settled = account.balance <= 0;
      const item = navigation.getItemProps(account.id, {
        className: account.id === selectedId ? "debt-account is-selected" : "debt-account",
      });
      return (
        <li
          key={account.id}
          role="option"
          aria-selected={account.id === selectedId}
          aria-posinset={position + 1}
          aria-setsize={rows.length}
          data-account-id={account.id}
          {...item}
        >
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
    const groups = groupsOf(rows);
    // The first and last groups (Home, End), the selected row's and its
    // neighbours (the arrows) always hold their rows, so the keys find them.
    const selectedIndex = rows.findIndex((account) => account.id === selectedId);
    const selectedGroup = selectedIndex < 0 ? 0 : Math.floor(selectedIndex / GROUP_SIZE);
    const built = (index: number) =>
      index === 0 || index === groups.length - 1 || Math.abs(index - selectedGroup) <= 1 || near.isNear(index);
    return (
      <div
        className="debt-accounts own-scrollbar"
        role="listbox"
        aria-label={`Danh sách ${props.partyWord}`}
        {...navigation.regionProps}
        ref={attachRegion}
      >
        {groups.map((group, index) => {
          const full = group.length === GROUP_SIZE;
          const rowsBuilt = built(index);
          const className = !full ? "debt-account-group" : rowsBuilt ? "debt-account-group is-full" : "debt-account-group is-full is-unbuilt";
          return (
            // Keyed by place: a group's box and what the observer knows of it stay when its rows change.
            <ul key={index} role="none" className={className} data-group={index} ref={near.observeGroup}>
              {rowsBuilt && group.map((account, i) => row(account, index * GROUP_SIZE + i))}
            </ul>
          );
        })}
      </div>
    );
  }),
);
