// The Today page: the day's figures, the expense dialog, the backups and the
// restore. useTodayData loads the dashboard and the backup list and reloads
// both on "backup:completed"; backupCard.ts holds the backup card's age rules;
// todayShortcuts.ts is the page's table of shortcuts and TodayDialogs.tsx its
// dialogs (expense, backup list, restore confirmation). A backup always goes
// through the shell's runBackupOnce, so the button, "today:backup" and
// Ctrl+Shift+B share one running copy. After a restore the page sends
// "backup:restored". F4 prints the page on A4 through the shell's print
// service. Figures are FigureCards (ui/pages/FigureCard.tsx: each value takes
// the font that fits its card's share of the row, textWidth.ts; an amount
// never breaks); money in " ₫" through ../common/format.ts.
// End to end: tests/e2e/today-pages.test.mjs.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import {
  AlertTriangle,
  History,
  Loader2,
  PackageSearch,
  Plus,
  RefreshCw,
  ShieldAlert,
  ShieldCheck,
  Wallet,
} from "lucide-react";
import { errorMessageOf } from "../../shell/invoke";
import type { NumericValue } from "../../shell/inputs/amount";
import { refuseSubmit } from "../../shell/inputs/refusals";
import type { ExpenseCategory } from "../../shell/records";
import { announceRestore, runBackupOnce } from "../../shell/runBackupOnce";
import { useBusyGuard } from "../../shell/useBusyGuard";
import { printPage } from "../../shell/print/printPage";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { useShortcuts } from "../../shell/shortcuts/ShortcutProvider";
import { formatCount, formatMoney, formatTimeOfDay } from "../common/format";
import { ErrorAlert, TOAST_MS, Toast, useToast } from "../../shell/dialog/Notices";
import { Empty } from "./Empty";
import { backupCardState } from "./backupCard";
import { createExpense, restoreBackup } from "./commands";
import { RESTORE_CONFIRMATION, categoryLabel, dayHeading, isRestorable, orderStatusLabel, paymentLabel } from "./labels";
import { BackupListDialog, ExpenseDialog, RestoreTodayDialog } from "./TodayDialogs";
import { todayShortcuts } from "./todayShortcuts";
import { useTodayData } from "./useTodayData";
import { FigureCard } from "../FigureCard";
import "../endOfDay.css";
import "./today.css";

export interface TodayPageProps {
  onOpenSalesHistory: () => void;
  onOpenProducts: () => void;
}

type DialogKind = "none" | "expense" | "backups" | "restore";

export function TodayPage({ onOpenSalesHistory, onOpenProducts }: TodayPageProps) {
  const [error, setError] = useState("");
  const { dashboard, backups, selected, setSelected, loading, reloadDashboard, reloadBackups } = useTodayData(setError);
  const [dialog, setDialog] = useState<DialogKind>("none");
  const [toast, setToast] = useToast(TOAST_MS.today);
  const [amount, setAmount] = useState<NumericValue>("");
  const [category, setCategory] = useState<ExpenseCategory>("other");
  const [description, setDescription] = useState("");
  const [confirmation, setConfirmation] = useState("");

  const { busy, begin, end } = useBusyGuard(() => setError(""));

  const backupNow = useCallback(async () => {
    if (!begin()) return;
    try {
      const record = await runBackupOnce();
      setToast(`Sao lưu thành công lúc ${formatTimeOfDay(record.createdAt)}.`);
      void reloadDashboard();
      void reloadBackups();
    } catch (failure) {
      setError(errorMessageOf(failure));
      void reloadDashboard();
    } finally {
      end();
    }
  }, [begin, end, reloadDashboard, reloadBackups, setToast]);

  useEffect(() => {
    const onRequest = () => void backupNow();
    window.addEventListener("today:backup", onRequest);
    return () => window.removeEventListener("today:backup", onRequest);
  }, [backupNow]);

  const openExpense = () => {
    setAmount("");
    setDescription("");
    setCategory("other");
    setError("");
    setDialog("expense");
  };
  const openBackups = () => {
    setDialog("backups");
    void reloadBackups();
  };
  const closeDialog = () => {
    setDialog("none");
    setError("");
  };

  async function saveExpense() {
    const refused = refuseSubmit('[data-testid="expense-dialog"]');
    if (refused) return setError(refused);
    const value = amount === "" ? 0 : amount;
    if (!(value > 0)) return setError("Vui lòng nhập số tiền chi lớn hơn 0.");
    if (description.trim() === "") return setError("Vui lòng nhập nội dung khoản chi.");
    if (!begin()) return;
    try {
      await createExpense({ amount: value, category, description });
      setDialog("none");
      setToast("Đã ghi khoản chi vào hôm nay.");
      void reloadDashboard();
    } catch (failure) {
      setError(errorMessageOf(failure));
    } finally {
      end();
    }
  }

  function openRestore(id?: number) {
    const target = id ?? selected;
    if (target === null || target === undefined) {
      setError("Chưa có bản sao lưu thành công để phục hồi.");
      return;
    }
    setSelected(target);
    setConfirmation("");
    setError("");
    setDialog("restore");
  }

  async function restore() {
    if (selected === null) return setError("Vui lòng chọn một bản sao lưu.");
    const typed = confirmation.trim();
    if (typed !== RESTORE_CONFIRMATION) return setError("Vui lòng nhập đúng PHỤC HỒI để xác nhận.");
    if (!begin()) return;
    try {
      await restoreBackup({ backupId: selected, confirmation: typed });
      announceRestore();
      setDialog("none");
      setToast("Phục hồi thành công. Dữ liệu trên màn hình đã được cập nhật.");
      void reloadDashboard();
      void reloadBackups();
    } catch (failure) {
      setError(errorMessageOf(failure));
    } finally {
      end();
    }
  }

  const noDialog = dialog === "none";
  useShortcuts(
    todayShortcuts(
      { noDialog, busy },
      {
        openSalesHistory: onOpenSalesHistory,
        openExpense,
        print: () => printPage({ paper: "a4-portrait" }).catch((failure) => setError(errorMessageOf(failure))),
        refresh: () => reloadDashboard(),
        closeDialog,
      },
    ),
  );

  if (!dashboard && loading)
    return (
      <section className="today-page today-state" aria-busy="true">
        <Loader2 className="spin" size={28} aria-hidden="true" />
        <p>Đang tổng hợp dữ liệu hôm nay...</p>
      </section>
    );
  if (!dashboard)
    return (
      <section className="today-page today-state" role="alert">
        <AlertTriangle size={28} aria-hidden="true" />
        <h2>Không thể tải tổng quan hôm nay</h2>
        <p>{error}</p>
        <button type="button" className="eod-button" onClick={() => void reloadDashboard()}>
          <RefreshCw size={16} aria-hidden="true" /> Thử lại
        </button>
      </section>
    );

  const card = backupCardState(dashboard.latestBackup, new Date());
  const latest = dashboard.latestBackup;
  const restorable = backups.filter(isRestorable);
  const BackupIcon = card.tone === "safe" ? ShieldCheck : ShieldAlert;

  return (
    <section className="today-page" aria-busy={loading}>
      <header className="today-toolbar">
        <div>
          <span className="eod-eyebrow">Tổng kết trong ngày</span>
          <h2 className="today-day">{dayHeading(dashboard.today)}</h2>
        </div>
        <div className="today-toolbar-actions">
          <button type="button" className="eod-button" onClick={onOpenSalesHistory}>
            <History size={16} aria-hidden="true" /> Lịch sử bán <ShortcutKey shortcut="F2" />
          </button>
          <button type="button" className="eod-button eod-button--primary" onClick={openExpense}>
            <Plus size={16} aria-hidden="true" /> Ghi khoản chi <ShortcutKey shortcut="F3" />
          </button>
        </div>
      </header>

      <div className="eod-figures today-figures" role="region" aria-label="Số liệu bán hàng hôm nay">
        <FigureCard label="Doanh thu hôm nay" value={formatMoney(dashboard.revenue)} note={`${formatCount(dashboard.orderCount)} đơn đã bán`} accent />
        <FigureCard label="Đã nhận tiền mặt" value={formatMoney(dashboard.cashReceived)} note="Tiền đã thu" />
        <FigureCard label="Đã nhận chuyển khoản" value={formatMoney(dashboard.transferReceived)} note="Tiền đã thu" />
        <FigureCard label="Tiền khách còn nợ" value={formatMoney(dashboard.customerDebtTotal)} note={<>Ghi nợ hôm nay: <span className="eod-money">{formatMoney(dashboard.debtSales)}</span></>} />
        <FigureCard label="Số đơn hôm nay" value={formatCount(dashboard.orderCount)} note="Đơn bán đã ghi nhận" />
      </div>

      <div className="today-grid">
        <section className="eod-panel today-orders" aria-label="Đơn gần nhất">
          <PanelHead title="Đơn gần nhất" subtitle={`${dashboard.orderCount} đơn phát sinh hôm nay`} action="Xem lịch sử " onAction={onOpenSalesHistory} />
          {dashboard.recentOrders.length === 0 ? (
            <Empty title="Chưa có đơn bán hôm nay" text="Đơn hoàn tất sẽ xuất hiện tại đây." />
          ) : (
            <ul className="today-list">
              {dashboard.recentOrders.map((order) => (
                <li key={order.id}>
                  <button type="button" className="today-row" onClick={onOpenSalesHistory}>
                    <span className="today-row-time">{formatTimeOfDay(order.createdAt)}</span>
                    <span className="today-row-main">
                      <strong>{order.code}</strong>
                      <small>
                        {order.customerName || "Khách lẻ"} · {order.itemCount} mặt hàng
                      </small>
                    </span>
                    <span className="today-row-side">
                      <small>{paymentLabel(order.paymentMethod)}</small>
                      <strong>{formatMoney(order.total)}</strong>
                      <small className={`today-status today-status--${order.status}`}>{orderStatusLabel(order.status)}</small>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>

        <section className="eod-panel today-expenses" aria-label="Chi phí hôm nay">
          <PanelHead title="Chi phí hôm nay" subtitle={<>Đã chi <span className="eod-money">{formatMoney(dashboard.expenseTotal)}</span></>} action=" Ghi chi" onAction={openExpense} />
          {dashboard.expenses.length === 0 ? (
            <Empty title="Chưa ghi khoản chi" text="Ghi tiền vận chuyển, điện nước hoặc chi khác." />
          ) : (
            <ul className="today-list">
              {dashboard.expenses.map((expense) => (
                <li key={expense.id} className="today-row today-row--static">
                  <Wallet size={18} aria-hidden="true" />
                  <span className="today-row-main">
                    <strong>{expense.description}</strong>
                    <small>
                      {categoryLabel(expense.category)} · {formatTimeOfDay(expense.createdAt)}
                    </small>
                  </span>
                  <strong className="today-expense-amount">− {formatMoney(expense.amount)}</strong>
                </li>
              ))}
            </ul>
          )}
        </section>

        <section className="eod-panel today-stock" aria-label="Cần chú ý trong kho">
          <PanelHead
            title="Cần chú ý trong kho"
            subtitle={`${dashboard.lowStockProducts.length} sắp hết · ${dashboard.outOfStockProducts.length} đã hết`}
            action="Mở hàng hóa "
            onAction={onOpenProducts}
          />
          <div className="today-stock-columns">
            <StockColumn title=" Sắp hết" empty=" Không có hàng sắp hết" onOpen={onOpenProducts}
              rows={dashboard.lowStockProducts.slice(0, 4).map((p) => ({ ...p, note: `Còn ${p.stock} ${p.unit}` }))} />
            <StockColumn title=" Đã hết" empty=" Không có hàng hết kho" onOpen={onOpenProducts}
              rows={dashboard.outOfStockProducts.slice(0, 4).map((p) => ({ ...p, note: "Đã hết" }))} />
          </div>
        </section>

        <section className={`eod-panel today-backup today-backup--${card.tone}`} aria-label="An toàn dữ liệu" data-tone={card.tone}>
          <span className="eod-eyebrow">An toàn dữ liệu</span>
          <div className="today-backup-state">
            <BackupIcon size={28} aria-hidden="true" />
            <div>
              <h3 className="today-backup-title">{card.title}</h3>
              <p className="today-backup-detail">{card.detail}</p>
              {latest && latest.status === "success" && (
                <p className="today-backup-file" title={latest.location}>
                  {latest.fileName}
                </p>
              )}
            </div>
          </div>
          <div className="today-backup-actions">
            <button type="button" className="eod-button eod-button--primary" disabled={busy} onClick={() => void backupNow()}>
              {busy ? (
                <>
                  <Loader2 className="spin" size={16} aria-hidden="true" /> Đang xử lý...
                </>
              ) : (
                <>
                  Sao lưu ngay <ShortcutKey shortcut="Ctrl+Shift+B" />
                </>
              )}
            </button>
            <button type="button" className="eod-button" onClick={openBackups}>
              <History size={16} aria-hidden="true" /> Danh sách &amp; phục hồi
            </button>
          </div>
        </section>
      </div>

      {toast && <Toast text={toast} onClose={() => setToast("")} />}
      {noDialog && error && <ErrorAlert text={error} onClose={() => setError("")} />}

      {dialog === "expense" && (
        <ExpenseDialog
          busy={busy}
          error={error}
          amount={amount}
          onAmount={setAmount}
          category={category}
          onCategory={setCategory}
          description={description}
          onDescription={setDescription}
          onClose={closeDialog}
          onSubmit={() => void saveExpense()}
        />
      )}

      {dialog === "backups" && (
        <BackupListDialog busy={busy} error={error} backups={backups} onRestore={openRestore} onBackup={() => void backupNow()} onClose={closeDialog} />
      )}

      {dialog === "restore" && (
        <RestoreTodayDialog
          busy={busy}
          error={error}
          restorable={restorable}
          selected={selected}
          onSelect={setSelected}
          confirmation={confirmation}
          onConfirmation={(text) => setConfirmation(text.toLocaleUpperCase("vi-VN"))}
          onBack={() => {
            setError("");
            setDialog("backups");
          }}
          onClose={closeDialog}
          onSubmit={() => void restore()}
        />
      )}
    </section>
  );
}

function PanelHead({ title, subtitle, action, onAction }: { title: string; subtitle: ReactNode; action: string; onAction: () => void }) {
  return (
    <header className="eod-panel-head">
      <div>
        <h3>{title}</h3>
        <small>{subtitle}</small>
      </div>
      <button type="button" className="eod-link" onClick={onAction}>
        {action}
      </button>
    </header>
  );
}

function StockColumn({ title, empty, rows, onOpen }: {
  title: string;
  empty: string;
  rows: { id: number; emoji: string; name: string; code: string; note: string }[];
  onOpen: () => void;
}) {
  return (
    <div className="today-stock-column">
      <h4>
        <PackageSearch size={16} aria-hidden="true" />
        {title}
      </h4>
      {rows.length === 0 ? (
        <p className="eod-muted">{empty}</p>
      ) : (
        <ul className="today-list">
          {rows.map((product) => (
            <li key={product.id}>
              <button type="button" className="today-row" onClick={onOpen}>
                <span className="today-emoji" aria-hidden="true">
                  {product.emoji || "📦"}
                </span>
                <span className="today-row-main">
                  <strong>{product.name}</strong>
                  <small>{product.code}</small>
                </span>
                <small className="today-row-side">{product.note}</small>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
