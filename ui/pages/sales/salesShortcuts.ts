// The counter's keyboard: the table of its shortcuts over what the page shows
// now and what it can do. Shortcuts that share a key (F2, F3, F4, F6) are never
// enabled together, or the one with the higher priority wins.
import type { ShortcutDefinition } from "../../shell/shortcuts/registry";
import { moveSelection } from "./cart";
import { HISTORY_KEYWORD_ID, HISTORY_PERIOD_ID } from "./HistoryView";
import { roundedAmount } from "./payment";
import { REVIEW_CASH_ID } from "./PaymentReview";
import { SEARCH_FIELD_ID } from "./ProductSearch";
import type { PaymentMethod, SaleOrder, ShownProduct } from "./records";

/** What the page shows when the keys are read. */
export interface CounterState {
  view: "checkout" | "history";
  overlayOpen: boolean;
  /** The method of the payment review when it is open. */
  reviewMethod: PaymentMethod | null;
  canUndo: boolean;
  orderCount: number;
  lineIds: number[];
  selectedId: number | null;
  selectedProduct: ShownProduct | undefined;
  selectedQuantity: number;
  total: number;
  /** The order selected in the history, else the last one printed. */
  printable: SaleOrder | null;
  historySelected: SaleOrder | null;
}

/** What the keys do. */
export interface CounterActions {
  newOrder: () => void;
  cycle: (offset: 1 | -1) => void;
  closeActive: () => void;
  undo: () => void;
  openHistory: () => void;
  holdOrder: () => void;
  openPaymentReview: (method: PaymentMethod) => void;
  selectLine: (productId: number | null) => void;
  setLineQuantity: (product: ShownProduct, quantity: number) => void;
  askRemoveLine: (productId: number) => void;
  print: (order: SaleOrder) => void;
  openReturnDialog: () => void;
  /** Answers the read's promise: the key waits for it before it acts again. */
  openHistoryOrder: (orderId: number) => unknown;
  escape: () => void;
  setCash: (amount: number) => void;
}

// A function key types nothing, and the counter keeps the focus in its scan
// field: F3 to F10 act from a field too, except from a line's quantity or
// price field, whose text is still being edited (F2 and Esc leave those).
const LINE_FIELD = /^sale-(quantity|price)-/;
const functionKey = {
  allowInEditable: true,
  when: (event: KeyboardEvent) => !(event.target instanceof Element && LINE_FIELD.test(event.target.id)),
};

export function salesShortcuts(s: CounterState, act: CounterActions): ShortcutDefinition[] {
  const inHistory = s.view === "history";
  const onCounter = s.view === "checkout";
  const counter = onCounter && !s.overlayOpen;
  const { overlayOpen, selectedId, selectedProduct, lineIds } = s;
  return [
    {
      id: "sales-search", keys: "F2", section: inHistory ? "Lịch sử bán hàng" : "Bán hàng",
      // Also from a field: a line's quantity or price field gives the keys back to the scanner.
      label: inHistory ? "Tìm mã đơn" : "Focus quét / tìm hàng", enabled: !overlayOpen, showWhenDisabled: true, allowInEditable: true,
      handler: () => document.getElementById(inHistory ? HISTORY_KEYWORD_ID : SEARCH_FIELD_ID)?.focus(),
    },
    { id: "sales-new", keys: "Ctrl+N", label: "Tạo đơn mới", section: "Bán hàng", enabled: counter, allowInEditable: true, handler: act.newOrder },
    { id: "sales-next-draft", keys: "Ctrl+Tab", label: "Chuyển sang đơn kế tiếp", section: "Bán hàng", enabled: counter, allowInEditable: true, handler: () => act.cycle(1) },
    { id: "sales-previous-draft", keys: "Ctrl+Shift+Tab", label: "Chuyển về đơn trước", section: "Bán hàng", enabled: counter, allowInEditable: true, handler: () => act.cycle(-1) },
    { id: "sales-close-draft", keys: "Ctrl+W", label: "Đóng / hủy đơn đang chọn", section: "Bán hàng", enabled: counter, allowInEditable: true, handler: act.closeActive },
    { id: "sales-undo", keys: "Ctrl+Z", label: "Hoàn tác thay đổi đơn gần nhất", section: "Bán hàng", enabled: counter && s.canUndo, showInHelp: onCounter, showWhenDisabled: true, handler: act.undo },
    {
      ...functionKey, id: "sales-history", keys: "F3", label: inHistory ? "Chọn khoảng ngày" : "Mở lịch sử bán hàng", section: inHistory ? "Lịch sử bán hàng" : "Bán hàng",
      enabled: !overlayOpen, handler: () => (inHistory ? document.getElementById(HISTORY_PERIOD_ID)?.focus() : act.openHistory()),
    },
    { ...functionKey, id: "sales-hold", keys: "F6", label: "Tạm giữ đơn hiện tại", section: "Bán hàng", enabled: counter, showInHelp: onCounter, showWhenDisabled: true, handler: act.holdOrder },
    { ...functionKey, id: "sales-held-next", keys: "F7", label: "Mở đơn đang giữ tiếp theo", section: "Bán hàng", enabled: counter && s.orderCount > 1, showInHelp: onCounter, showWhenDisabled: true, handler: () => act.cycle(1) },
    { ...functionKey, id: "sales-cash", keys: "F8", label: "Mở thanh toán tiền mặt", section: "Thanh toán", enabled: counter, showInHelp: onCounter, showWhenDisabled: true, handler: () => act.openPaymentReview("cash") },
    { ...functionKey, id: "sales-transfer", keys: "F9", label: "Mở thanh toán chuyển khoản", section: "Thanh toán", enabled: counter, showInHelp: onCounter, showWhenDisabled: true, handler: () => act.openPaymentReview("transfer") },
    { ...functionKey, id: "sales-debt", keys: "F10", label: "Mở thanh toán ghi nợ", section: "Thanh toán", enabled: counter, showInHelp: onCounter, showWhenDisabled: true, handler: () => act.openPaymentReview("debt") },
    { id: "sales-line-next", keys: "ArrowDown", label: "Chọn dòng tiếp theo", section: "Dòng hàng bán", enabled: counter, handler: () => act.selectLine(moveSelection(lineIds, selectedId, "next")) },
    { id: "sales-line-previous", keys: "ArrowUp", label: "Chọn dòng trước", section: "Dòng hàng bán", enabled: counter, handler: () => act.selectLine(moveSelection(lineIds, selectedId, "previous")) },
    { id: "sales-line-first", keys: "Home", label: "Đến dòng đầu", section: "Dòng hàng bán", enabled: counter, handler: () => act.selectLine(moveSelection(lineIds, selectedId, "first")) },
    { id: "sales-line-last", keys: "End", label: "Đến dòng cuối", section: "Dòng hàng bán", enabled: counter, handler: () => act.selectLine(moveSelection(lineIds, selectedId, "last")) },
    { id: "sales-line-increase", keys: "+", label: "Tăng số lượng", section: "Dòng hàng bán", enabled: counter && !!selectedProduct, handler: () => selectedProduct && act.setLineQuantity(selectedProduct, s.selectedQuantity + 1) },
    { id: "sales-line-decrease", keys: "-", label: "Giảm số lượng", section: "Dòng hàng bán", enabled: counter && !!selectedProduct, handler: () => selectedProduct && act.setLineQuantity(selectedProduct, s.selectedQuantity - 1) },
    { ...functionKey, id: "sales-line-quantity", keys: "F4", label: "Nhập số lượng", section: "Dòng hàng bán", enabled: counter && !!selectedProduct, showInHelp: onCounter, showWhenDisabled: true, handler: () => selectedId !== null && document.getElementById(`sale-quantity-${selectedId}`)?.focus() },
    { ...functionKey, id: "sales-line-price", keys: "F5", label: "Sửa giá bán", section: "Dòng hàng bán", enabled: counter && !!selectedProduct, showInHelp: onCounter, showWhenDisabled: true, handler: () => selectedId !== null && document.getElementById(`sale-price-${selectedId}`)?.focus() },
    { id: "sales-line-delete", keys: "Delete", label: "Xóa dòng (có xác nhận)", section: "Dòng hàng bán", enabled: counter && !!selectedProduct, handler: () => selectedId !== null && act.askRemoveLine(selectedId) },
    {
      id: "sales-print", keys: "Ctrl+P", label: inHistory ? "In lại phiếu" : "In phiếu gần nhất", section: inHistory ? "Lịch sử bán hàng" : "Bán hàng",
      enabled: !!s.printable, allowInEditable: true,
      handler: () => {
        if (s.printable) act.print(s.printable);
      },
    },
    { ...functionKey, id: "sales-return", keys: "F6", label: "Trả hàng", section: "Lịch sử bán hàng", enabled: inHistory && !!s.historySelected && !overlayOpen, handler: act.openReturnDialog },
    { id: "sales-history-open", keys: "Enter", label: "Mở đơn đang chọn", section: "Lịch sử bán hàng", enabled: inHistory && !!s.historySelected && !overlayOpen, handler: () => s.historySelected && act.openHistoryOrder(s.historySelected.id) },
    {
      id: "sales-close-overlay", keys: "Esc", label: "Quay lại / đóng hộp thoại", section: inHistory ? "Lịch sử bán hàng" : "Bán hàng",
      enabled: overlayOpen || inHistory, allowInEditable: true, allowInDialog: true, priority: 150, handler: act.escape,
    },
    { id: "cash-focus", keys: "F2", label: "Focus tiền khách đưa", section: "Hộp thoại tiền mặt", enabled: s.reviewMethod === "cash", allowInEditable: true, allowInDialog: true, priority: 200, handler: () => document.getElementById(REVIEW_CASH_ID)?.focus() },
    { id: "cash-exact", keys: "F3", label: "Điền đúng tổng tiền", section: "Hộp thoại tiền mặt", enabled: s.reviewMethod === "cash", allowInEditable: true, allowInDialog: true, priority: 200, handler: () => act.setCash(s.total) },
    { id: "cash-round", keys: "F4", label: "Điền mức tiền tròn gần nhất", section: "Hộp thoại tiền mặt", enabled: s.reviewMethod === "cash", allowInEditable: true, allowInDialog: true, priority: 200, handler: () => act.setCash(roundedAmount(s.total)) },
  ];
}
