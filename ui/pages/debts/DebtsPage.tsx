// The Debts page: the customers' and the suppliers' books, their dialogs and
// the printed payment voucher. Layout and wiring; the rules live in book.ts
// (shown rows, the selection after a list answer, figures, the dialogs'
// checks, request numbers; the amount checked is the refused text the money
// field reported, if any) and format.ts (the page's unit, its time texts,
// entry labels and signs, the voucher code); useDebtBook loads the list
// 180 ms after the last change, the newest answer winning, and applies a
// history only while book and selection are unchanged. AccountSearch holds
// the typed text, so a key draws the box alone (the page again only when the
// keyword turns empty or not); AccountList and AccountDetail are memoised;
// DebtDialog; PaymentVoucher is a PrintArea printed on A5 through
// printAfterRender. Enter submits a dialog through the shared Dialog form,
// whose Enter shortcut DebtDialog names for the help.
// End to end: tests/e2e/debts-page.test.mjs; figures:
// bench/back_office_pages.sh.
import { useCallback, useMemo, useRef, useState } from "react";
import { Printer, UserPlus, X } from "lucide-react";
import type { DebtAccount, DebtTransaction, PartyKind } from "../../shell/records";
import { errorMessageOf } from "../../shell/invoke";
import { useShortcuts } from "../../shell/shortcuts/ShortcutProvider";
import type { ShortcutDefinition } from "../../shell/shortcuts/registry";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { printAfterRender } from "../../shell/print/printPage";
import { Notices, TOAST_MS, useToast } from "../../shell/dialog/Notices";
import { useBusyGuard } from "../../shell/useBusyGuard";
import { useLatest } from "../../shell/useLatest";
import { refuseSubmit } from "../../shell/inputs/refusals";
import "../common/common.css";
import { AccountDetail } from "./AccountDetail";
import { AccountList, type AccountListHandle } from "./AccountList";
import { ACCOUNT_SEARCH_ID, AccountSearch } from "./AccountSearch";
import { checkAdjustment, checkAmount, debtFigures, partyWord, paymentLabel, shownAccounts } from "./book";
import { adjustDebtBalance, createDebtAccount, recordDebtTransaction } from "./commands";
import { DebtDialog, type DialogFields, type DialogKind } from "./DebtDialog";
import { formatDebtDateTime, formatDebtMoney } from "./format";
import { PaymentVoucher, VOUCHER_ID, type EntryToPrint } from "./PaymentVoucher";
import { useDebtBook } from "./useDebtBook";
import "./debts.css";

const EMPTY_FIELDS: DialogFields = { name: "", phone: "", note: "", amount: "" };
const focusSearch = () => document.getElementById(ACCOUNT_SEARCH_ID)?.focus();

const TABS: [PartyKind, string, string][] = [
  ["customer", "Khách đang nợ", "Tiền khách còn thiếu cửa hàng"],
  ["supplier", "Nợ nhà cung cấp", "Tiền cửa hàng còn phải trả"],
];

export function DebtsPage() {
  const [error, setError] = useState("");
  const [toast, showToast] = useToast(TOAST_MS.debts);
  const debts = useDebtBook(setError);
  const { book, accounts, selectedId, history } = debts;
  const [settledShown, setSettledShown] = useState(false);
  const [dialog, setDialog] = useState<DialogKind | null>(null);
  const [fields, setFields] = useState<DialogFields>(EMPTY_FIELDS);
  const [confirming, setConfirming] = useState(false);
  const { busy: saving, begin, end } = useBusyGuard();
  const [entryToPrint, setEntryToPrint] = useState<EntryToPrint | null>(null);
  const list = useRef<AccountListHandle>(null);

  const rows = useMemo(() => shownAccounts(accounts, settledShown), [accounts, settledShown]);
  const figures = useMemo(() => debtFigures(accounts), [accounts]);
  const selected = accounts.find((account) => account.id === selectedId) ?? null;
  const word = partyWord(book);

  const openDialog = (kind: DialogKind) => {
    setDialog(kind);
    setFields({ ...EMPTY_FIELDS, amount: kind === "adjust" && selected ? selected.balance : "" });
    setConfirming(false);
    setError("");
  };

  // The detail panel's buttons keep their handlers from one drawing to the
  // next, so the memoised panel is drawn again only when what it shows changes.
  const openPayment = useLatest(() => openDialog("payment"));
  const openAddDebt = useLatest(() => openDialog("add_debt"));
  const openAdjust = useLatest(() => openDialog("adjust"));

  const closeDialog = () => {
    if (saving) return;
    list.current?.requestFocusRestore();
    setDialog(null);
    setConfirming(false);
    setError("");
  };

  const finishDialog = (message: string) => {
    list.current?.requestFocusRestore();
    setDialog(null);
    setConfirming(false);
    showToast(message);
  };

  const printVoucher = useCallback((print: EntryToPrint) => {
    setEntryToPrint(print);
    printAfterRender({ paper: "a5-portrait", elementId: VOUCHER_ID }).catch((failure) => setError(errorMessageOf(failure)));
  }, []);

  const printFromHistory = useCallback(
    (entry: DebtTransaction) => {
      const account = accounts.find((a) => a.id === entry.accountId);
      if (account) printVoucher({ entry, account });
    },
    [accounts, printVoucher],
  );

  async function save(work: () => Promise<void>) {
    if (!begin()) return;
    setError("");
    try {
      await work();
    } catch (failure) {
      setError(errorMessageOf(failure));
    } finally {
      end();
    }
  }

  async function submitCreate() {
    if (fields.name.trim() === "") {
      setError(book === "customer" ? "Vui lòng nhập tên khách." : "Vui lòng nhập tên nhà cung cấp.");
      return;
    }
    await save(async () => {
      const created = await createDebtAccount({ partyKind: book, name: fields.name, phone: fields.phone, note: fields.note });
      await debts.loadAccounts(created.id);
      finishDialog(`Đã thêm ${created.name} vào sổ nợ.`);
    });
  }

  async function submitTransaction(operation: "payment" | "add_debt", account: DebtAccount) {
    const checked = checkAmount(operation, fields.amount, account.balance);
    if (!checked.ok) {
      setError(checked.message);
      return;
    }
    await save(async () => {
      const entry = await recordDebtTransaction({
        partyKind: book, accountId: account.id, operation, amount: checked.amount, note: fields.note,
      });
      await debts.loadAccounts(account.id);
      await debts.loadHistory(book, account.id);
      finishDialog(operation === "payment" ? "Đã ghi nhận thanh toán và cập nhật số dư." : "Đã ghi thêm khoản nợ.");
      if (operation === "payment") setEntryToPrint({ entry, account });
    });
  }

  async function submitAdjustment(account: DebtAccount, send: boolean) {
    const checked = checkAdjustment(fields.amount, account.balance, fields.note);
    if (!checked.ok) {
      setError(checked.message);
      return;
    }
    if (!confirming) {
      setConfirming(true);
      setError("");
      return;
    }
    if (!send) return;
    await save(async () => {
      await adjustDebtBalance({ partyKind: book, accountId: account.id, newBalance: checked.amount, reason: fields.note });
      await debts.loadAccounts(account.id);
      await debts.loadHistory(book, account.id);
      finishDialog("Đã điều chỉnh số dư và lưu lý do vào lịch sử.");
    });
  }

  /** The submit button; `fromEnter` is the Enter key, which never sends an adjustment. */
  function submit(fromEnter: boolean) {
    if (saving || dialog === null) return;
    if (dialog === "create") return submitCreate();
    if (!selected) return;
    if (dialog === "adjust" && fromEnter && confirming) {
      setConfirming(false);
      return;
    }
    const refused = refuseSubmit("#debt-dialog");
    if (refused) {
      setConfirming(false);
      setError(refused);
      return;
    }
    if (dialog === "adjust") return submitAdjustment(selected, !fromEnter);
    return submitTransaction(dialog, selected);
  }

  const onFieldsChange = (change: Partial<DialogFields>) => {
    setFields((current) => ({ ...current, ...change }));
    if ("amount" in change || "note" in change) setConfirming(false);
  };

  const noDialog = dialog === null;
  const newestPayment = history.find((entry) => entry.transactionType === "payment");
  const shortcuts: ShortcutDefinition[] = [
    {
      id: "debt-switch-tab", keys: ["Ctrl+Tab", "Ctrl+Shift+Tab"], label: "Chuyển sổ khách / nhà cung cấp", section: "Sổ nợ",
      enabled: noDialog, allowInEditable: true, handler: () => debts.switchBook(book === "customer" ? "supplier" : "customer"),
    },
    { id: "debt-search", keys: "F2", label: "Tìm trong sổ nợ", section: "Sổ nợ", enabled: noDialog, handler: focusSearch },
    {
      id: "debt-create", keys: "Ctrl+N", label: `Thêm ${word}`, section: "Sổ nợ", enabled: noDialog, allowInEditable: true,
      handler: () => openDialog("create"),
    },
    {
      id: "debt-payment", keys: "F4", label: paymentLabel(book), section: "Sổ nợ",
      enabled: noDialog && selected !== null && selected.balance > 0, handler: () => openDialog("payment"),
    },
    {
      id: "debt-add", keys: "F5", label: "Ghi thêm khoản nợ", section: "Sổ nợ", enabled: noDialog && selected !== null,
      handler: () => openDialog("add_debt"),
    },
    {
      id: "debt-adjust", keys: "F6", label: "Điều chỉnh số dư (có lý do)", section: "Sổ nợ", enabled: noDialog && selected !== null,
      handler: () => openDialog("adjust"),
    },
    {
      id: "debt-open", keys: "Enter", label: "Mở tài khoản đang chọn", section: "Sổ nợ", enabled: noDialog && selected !== null,
      handler: () => selected && debts.select(selected.id),
    },
    {
      id: "debt-print", keys: "Ctrl+P", label: "In phiếu thanh toán gần nhất", section: "Sổ nợ",
      enabled: noDialog && newestPayment !== undefined, allowInEditable: true,
      handler: () => newestPayment && printFromHistory(newestPayment),
    },
    {
      id: "debt-close", keys: "Esc", label: "Đóng hộp thoại", section: "Sổ nợ", enabled: !noDialog,
      allowInEditable: true, allowInDialog: true, priority: 150, handler: closeDialog,
    },
  ];
  useShortcuts(shortcuts);

  return (
    <div className="back-office-page debts-page" data-page="debts">
      <header className="page-header">
        <div>
          <p className="page-eyebrow">Theo dõi công nợ</p>
          <h1>Sổ nợ cửa hàng</h1>
          <p>Xem số dư, ghi thêm nợ và lưu đầy đủ các lần thu hoặc trả tiền.</p>
        </div>
        <button type="button" className="page-button primary" onClick={() => openDialog("create")}>
          <UserPlus size={16} aria-hidden="true" />
          Thêm {word} <ShortcutKey shortcut="Ctrl+N" />
        </button>
      </header>
      <div className="debt-tabs" role="tablist" aria-label="Loại sổ nợ">
        {TABS.map(([kind, title, caption]) => (
          <button
            key={kind}
            type="button"
            role="tab"
            aria-selected={book === kind}
            className={book === kind ? "debt-tab is-active" : "debt-tab"}
            onClick={() => debts.switchBook(kind)}
          >
            <strong>{title}</strong>
            <small>{caption}</small>
          </button>
        ))}
      </div>
      <div className="debt-figures">
        <div>
          <small>Tổng số dư đang nợ</small>
          <strong>{formatDebtMoney(figures.total)}</strong>
        </div>
        <div>
          <small>Số người còn nợ</small>
          <strong>
            {figures.owing} {word}
          </strong>
        </div>
        <div>
          <small>Cập nhật gần nhất</small>
          <strong>{figures.lastUpdate === null ? "Chưa có dữ liệu" : formatDebtDateTime(figures.lastUpdate)}</strong>
        </div>
      </div>
      <div className="debt-body">
        <section className="page-panel debt-list-panel" aria-labelledby="debt-list-title">
          <div className="page-panel-head">
            <div>
              <h2 id="debt-list-title">Danh sách {word}</h2>
              <p>{rows.length} kết quả</p>
            </div>
            <label className="debt-settled-toggle">
              <input type="checkbox" checked={settledShown} onChange={(e) => setSettledShown(e.target.checked)} />
              Hiện cả đã trả hết
            </label>
          </div>
          <AccountSearch onKeyword={debts.setKeyword} emptiedBy={debts.keywordEmptiedBy} />
          <AccountList
            ref={list}
            rows={rows}
            selectedId={selectedId}
            loading={debts.listLoading}
            disabled={!noDialog}
            hasKeyword={rows.length === 0 && debts.hasKeyword}
            settledShown={settledShown}
            partyWord={word}
            onSelect={debts.select}
            onFocusFallback={focusSearch}
          />
        </section>
        <AccountDetail
          book={book}
          account={selected}
          history={history}
          historyLoading={debts.historyLoading}
          onPayment={openPayment}
          onAddDebt={openAddDebt}
          onAdjust={openAdjust}
          onPrint={printFromHistory}
        />
      </div>
      {dialog !== null && (
        <DebtDialog
          kind={dialog}
          book={book}
          account={selected}
          fields={fields}
          confirming={confirming}
          saving={saving}
          error={error}
          onChange={onFieldsChange}
          onSubmit={(fromEnter) => void submit(fromEnter)}
          onClose={closeDialog}
        />
      )}
      <Notices toast={toast} error={dialog === null ? error : ""} onCloseError={() => setError("")}>
        {entryToPrint && (
          <div className="notice debt-print-toast" role="status">
            <Printer size={18} aria-hidden="true" />
            <span>Đã tạo phiếu thanh toán.</span>
            <button type="button" className="page-button" onClick={() => printVoucher(entryToPrint)}>
              In phiếu
            </button>
            <button type="button" className="page-icon-button" aria-label="Đóng" onClick={() => setEntryToPrint(null)}>
              <X size={16} />
            </button>
          </div>
        )}
      </Notices>
      {entryToPrint && <PaymentVoucher print={entryToPrint} />}
    </div>
  );
}
