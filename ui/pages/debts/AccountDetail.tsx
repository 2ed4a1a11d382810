// The selected account: profile, balance, actions and ledger history.
import { memo } from "react";
import { ArrowDownRight, ArrowUpRight, Printer, UserRound } from "lucide-react";
import type { DebtAccount, DebtTransaction, PartyKind } from "../../shell/records";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { paymentLabel } from "./book";
import { describeDebtEntry, formatDebtDateTime, formatDebtMoney } from "./format";

interface Props {
  book: PartyKind;
  account: DebtAccount | null;
  history: readonly DebtTransaction[];
  historyLoading: boolean;
  onPayment: () => void;
  onAddDebt: () => void;
  onAdjust: () => void;
  onPrint: (entry: DebtTransaction) => void;
}

export const AccountDetail = memo(function AccountDetail({ book, account, history, historyLoading, ...on }: Props) {
  if (!account)
    return (
      <section className="page-panel debt-detail" aria-label="Chi tiết sổ nợ">
        <div className="page-empty">
          <UserRound size={28} aria-hidden="true" />
          <strong>Chọn một người để xem sổ</strong>
          <span>Chi tiết số dư và các giao dịch sẽ hiện tại đây.</span>
        </div>
      </section>
    );
  return (
    <section className="page-panel debt-detail" aria-label="Chi tiết sổ nợ">
      <div className="debt-profile">
        <div className="debt-profile-who">
          <small>{book === "customer" ? "Khách hàng" : "Nhà cung cấp"}</small>
          <h2>{account.name}</h2>
          <span>{account.phone !== "" ? account.phone : "Chưa có số điện thoại"}</span>
        </div>
        <div className="debt-profile-note">
          <small>Ghi chú</small>
          <p>{account.note !== "" ? account.note : "Chưa có ghi chú."}</p>
        </div>
        <div className="debt-profile-balance">
          <small>Số dư hiện tại</small>
          <strong className="debt-balance">{formatDebtMoney(account.balance)}</strong>
          <span>{book === "customer" ? "Khách còn phải trả cửa hàng" : "Cửa hàng còn phải trả"}</span>
        </div>
      </div>
      <div className="debt-actions">
        <button type="button" className="page-button primary" disabled={account.balance <= 0} onClick={on.onPayment}>
          {paymentLabel(book)} <ShortcutKey shortcut="F4" />
        </button>
        <button type="button" className="page-button" onClick={on.onAddDebt}>
          Ghi thêm nợ <ShortcutKey shortcut="F5" />
        </button>
        <button type="button" className="page-button" onClick={on.onAdjust}>
          Điều chỉnh <ShortcutKey shortcut="F6" />
        </button>
      </div>
      <div className="page-panel-head">
        <div>
          <h3>Lịch sử giao dịch</h3>
          <p>Giao dịch mới nhất hiển thị trước</p>
        </div>
        <span className="debt-count">{history.length} giao dịch</span>
      </div>
      {historyLoading ? (
        <div className="page-empty" role="status">
          Đang tải lịch sử...
        </div>
      ) : history.length === 0 ? (
        <div className="page-empty">Chưa có giao dịch phát sinh.</div>
      ) : (
        <ul className="debt-history">
          {history.map((entry) => {
            const look = describeDebtEntry(entry, book);
            return (
              <li key={entry.id} className={`debt-entry tone-${look.tone}`} data-entry-id={entry.id}>
                <span className="debt-entry-icon" aria-hidden="true">
                  {look.tone === "increase" ? <ArrowUpRight size={16} /> : <ArrowDownRight size={16} />}
                </span>
                <span className="debt-entry-text">
                  <strong>{look.label}</strong>
                  <small>
                    {formatDebtDateTime(entry.createdAt)}
                    {entry.referenceCode !== "" ? ` · ${entry.referenceCode}` : ""}
                  </small>
                  <small>{entry.note !== "" ? entry.note : "Không có ghi chú"}</small>
                </span>
                <span className="debt-entry-amount">
                  <strong>
                    {look.sign}
                    {formatDebtMoney(entry.amount)}
                  </strong>
                  <small>Số dư: {formatDebtMoney(entry.balanceAfter)}</small>
                </span>
                {entry.transactionType === "payment" && (
                  <button
                    type="button"
                    className="page-icon-button debt-entry-print"
                    title="In phiếu"
                    aria-label="In phiếu thanh toán"
                    onClick={() => on.onPrint(entry)}
                  >
                    <Printer size={16} />
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
});
