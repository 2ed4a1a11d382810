// The counter screen: open orders in tabs, the product search and the cart,
// the payment, and the history with returns and reprints. State and rules
// live in the hooks and pure modules beside this file.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { CheckCircle2, X } from "lucide-react";
import { errorMessageOf } from "../../shell/invoke";
import { printAfterRender } from "../../shell/print/printPage";
import { useShortcutContext, useShortcuts } from "../../shell/shortcuts/ShortcutProvider";
import { addProduct, listedLines, moveSelection, orderTotal, setPrice, setQuantity, shownSelection } from "./cart";
import { CartTable } from "./CartTable";
import { CheckoutPanel } from "./CheckoutPanel";
import { checkout, createQuickProduct, listOpenOrders, listUnits, returnSale } from "./commands";
import { ConfirmDialog } from "./ConfirmDialog";
import { formatMoney } from "./format";
import { NO_NOTICE, afterSave, afterSaveFailure, lineNotice, pageNotice, type Notice } from "./notice";
import { HISTORY_KEYWORD_ID, HISTORY_PERIOD_ID, HistoryView, focusHistoryRow } from "./HistoryView";
import { returnInput } from "./history";
import { OrderTabs } from "./OrderTabs";
import { checkoutRefusal, reviewRefusal, roundedAmount } from "./payment";
import { PaymentReview, REVIEW_CASH_ID } from "./PaymentReview";
import { ProductSearch, SEARCH_FIELD_ID } from "./ProductSearch";
import { QuickAddDialog, type QuickAddFields } from "./QuickAddDialog";
import type { PaymentMethod, SaleOrder, ShownProduct } from "./records";
import { ReturnDialog } from "./ReturnDialog";
import { RECEIPT_ID, SaleReceipt } from "./SaleReceipt";
import { createProductSearch, productForEnter } from "./search";
import { useOpenOrders } from "./useOpenOrders";
import { useSaleCatalogue } from "./useSaleCatalogue";
import { PictureProvider } from "../../shell/pictures/pictures";
import { useSalesHistory } from "./useSalesHistory";
import { useScanFocus } from "./useScanFocus";
import "./sales.css";
import { useToast } from "../../shell/dialog/Notices";

export interface SalesPageProps {
  /** The view the page opens with; read once when it mounts. */
  initialView?: "checkout" | "history";
}

type Dialog =
  | { kind: "review"; method: PaymentMethod }
  | { kind: "quickAdd" }
  | { kind: "removeLine"; productId: number }
  | { kind: "price"; productId: number; name: string; catalogue: number; price: number }
  | { kind: "close"; orderId: string; label: string }
  | { kind: "return" };

const TOAST_MS = 2800;
const NOT_FOUND = "Không tìm thấy hàng hóa. Bạn có thể thêm nhanh để bán ngay.";
const EMPTY_QUICK_ADD: QuickAddFields = { name: "", salePrice: 0, unit: "Đơn vị", barcode: "" };

const focusById = (id: string) => requestAnimationFrame(() => document.getElementById(id)?.focus());

export function SalesPage(props: SalesPageProps) {
  return (
    <PictureProvider>
      <SalesScreen {...props} />
    </PictureProvider>
  );
}

function SalesScreen({ initialView = "checkout" }: SalesPageProps) {
  const [view, setView] = useState(initialView);
  const [notice, setNotice] = useState<Notice>(NO_NOTICE);
  const error = notice.text;
  const setError = useCallback((text: string) => setNotice(pageNotice(text)), []);
  const [toast, setToast] = useToast(TOAST_MS);
  const [busy, setBusyState] = useState(false);
  const busyRef = useRef(false);
  const setBusy = (value: boolean) => {
    busyRef.current = value;
    setBusyState(value);
  };
  const [loading, setLoading] = useState(true);
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const [query, setQuery] = useState("");
  const [resultsOpen, setResultsOpen] = useState(false);
  const [selectedLine, setSelectedLine] = useState<number | null>(null);
  const [printAfter, setPrintAfter] = useState(false);
  const [receiptOrder, setReceiptOrder] = useState<SaleOrder | null>(null);
  const [units, setUnits] = useState<string[]>([]);
  const [quickAdd, setQuickAdd] = useState<QuickAddFields>(EMPTY_QUICK_ADD);
  const [returnChosen, setReturnChosen] = useState<Record<number, number>>({});
  const [returnReason, setReturnReason] = useState("");
  const running = useRef(false);

  const showError = useCallback((failure: unknown) => setError(errorMessageOf(failure)), [setError]);
  const orders = useOpenOrders({
    failed: (failure, order) => {
      if (!order) showError(failure);
      else setNotice((shown) => afterSaveFailure(shown, order, errorMessageOf(failure)));
    },
    saved: (order) => setNotice((shown) => afterSave(shown, order)),
  });
  const catalogue = useSaleCatalogue();
  const history = useSalesHistory(showError, () => setError(""));
  useShortcutContext(view === "history" ? "Lịch sử bán hàng" : "Bán hàng");

  // Loading: products, open orders and units together; settings apart.
  const { loadProducts } = catalogue;
  const { setLoaded } = orders;
  useEffect(() => {
    let current = true;
    Promise.all([loadProducts(), listOpenOrders(), listUnits()])
      .then(([, stored, unitNames]) => {
        if (!current) return;
        setUnits(unitNames);
        setLoaded(stored);
      })
      .catch((failure) => current && showError(failure))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
    // Once per mount: the page is mounted anew on every visit.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const initialHistory = useRef(initialView === "history");
  useEffect(() => {
    if (initialHistory.current) void history.runHistorySearch();
    initialHistory.current = false;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const products = catalogue.products;
  const productsById = useMemo(() => new Map(products.map((p) => [p.id, p])), [products]);
  const searchIndex = catalogue.searchIndex;
  const search = useMemo(() => createProductSearch(searchIndex), [searchIndex]);
  const result = useMemo(() => search(query), [search, query]);

  const active = orders.active;
  const lines = useMemo(() => listedLines(active, productsById), [active, productsById]);
  const lineIds = useMemo(() => lines.map((l) => l.product.id), [lines]);
  const selectedId = shownSelection(lineIds, selectedLine);
  const total = orderTotal(active);
  const overlayOpen = dialog !== null;
  const counter = view === "checkout" && !overlayOpen;
  const reviewMethod = dialog?.kind === "review" ? dialog.method : null;
  useScanFocus(counter && !loading, active?.id);

  // ---- cart -------------------------------------------------------------
  function addProductToOrder(product: ShownProduct) {
    const order = orders.activeNow();
    if (!order) return;
    const change = addProduct(order.items, product);
    if (!change.ok) {
      setError(change.error);
      return;
    }
    // The selected line stays selected: the cashier may be working on it.
    orders.updateActiveOrder({ items: change.items });
    setQuery("");
    setResultsOpen(false);
    setError("");
    document.getElementById(SEARCH_FIELD_ID)?.focus();
  }

  function setLineQuantity(product: ShownProduct, quantity: number) {
    const order = orders.activeNow();
    if (!order) return;
    const change = setQuantity(order.items, product, quantity);
    if (!change.ok) {
      setError(change.error);
      return;
    }
    orders.updateActiveOrder({ items: change.items });
    setError("");
  }

  function submitSearch() {
    if (query.trim() === "") return;
    const product = productForEnter(searchIndex, query);
    if (!product) {
      setError(NOT_FOUND);
      return;
    }
    addProductToOrder(product);
  }

  // ---- tabs -------------------------------------------------------------
  function newOrder() {
    const refusal = orders.openNew();
    setError(refusal ?? "");
  }

  function holdOrder() {
    const outcome = orders.hold();
    if ("error" in outcome) setError(outcome.error);
    else {
      setError("");
      setToast(`Đã tạm giữ ${outcome.heldLabel}.`);
    }
  }

  function askClose(orderId: string) {
    if (busyRef.current) return;
    const order = orders.orders.find((o) => o.id === orderId);
    if (order) setDialog({ kind: "close", orderId, label: order.label });
  }

  async function confirmClose(orderId: string) {
    if (busyRef.current) return;
    setBusy(true);
    try {
      await orders.close(orderId);
      setDialog(null);
      setToast("Đã hủy đơn đang chọn.");
    } catch (failure) {
      showError(failure);
    } finally {
      setBusy(false);
    }
  }

  function undo() {
    if (orders.undo()) setToast("Đã hoàn tác thay đổi gần nhất của đơn.");
  }

  // ---- payment ----------------------------------------------------------
  function openPaymentReview(method: PaymentMethod) {
    if (!active) return;
    const refusal = reviewRefusal(active, method, catalogue.settings?.bankName);
    if (refusal) {
      setError(refusal);
      return;
    }
    orders.updateActiveOrder({ paymentMethod: method, cashReceived: method === "cash" ? active.cashReceived : 0 });
    setDialog({ kind: "review", method });
    setError("");
  }

  async function completeSale() {
    const order = orders.activeNow();
    if (!order || running.current) return;
    const refusal = checkoutRefusal(order);
    if (refusal) {
      setError(refusal);
      return;
    }
    running.current = true;
    setBusy(true);
    setError("");
    const copy = { ...order, items: [...order.items] };
    // No automatic save may write this order once the checkout has deleted it.
    orders.saver.cancel();
    orders.saver.retire(copy.id);
    await orders.saver.settled();
    try {
      const sold = await checkout({
        draftId: copy.id,
        customerName: copy.customerName,
        customerPhone: copy.customerPhone,
        note: copy.note,
        paymentMethod: copy.paymentMethod,
        cashReceived: copy.cashReceived,
        items: copy.items,
      });
      orders.dropSold(copy.id);
      setDialog(null);
      setQuery("");
      setResultsOpen(false);
      setSelectedLine(null);
      loadProducts().catch(showError);
      setToast(`Đã hoàn tất ${sold.code} · ${formatMoney(sold.total)}.`);
      if (printAfter) printSaleReceipt(sold);
      focusById(SEARCH_FIELD_ID);
    } catch (failure) {
      orders.saver.restore(copy.id);
      orders.saver.schedule(orders.current().orders);
      showError(failure);
    } finally {
      running.current = false;
      setBusy(false);
    }
  }

  // ---- receipt and history ----------------------------------------------
  function printSaleReceipt(order: SaleOrder) {
    setReceiptOrder(order);
    printAfterRender({ paper: "receipt-80", elementId: RECEIPT_ID }).catch(showError);
  }

  function openHistory() {
    setView("history");
    history.reset();
    void history.runHistorySearch();
  }

  function openReturnDialog() {
    if (!history.selected) return;
    setReturnChosen({});
    setReturnReason("");
    setDialog({ kind: "return" });
  }

  function closeReturnDialog() {
    setDialog(null);
    focusHistoryRow();
  }

  async function submitReturn() {
    const order = history.selected;
    if (!order || busyRef.current) return;
    const checked = returnInput(order, returnChosen, returnReason);
    if (!checked.ok) {
      setError(checked.error);
      return;
    }
    setBusy(true);
    try {
      const returned = await returnSale(checked.input);
      history.setSelected(returned);
      closeReturnDialog();
      await Promise.all([history.runHistorySearch(), loadProducts().catch(showError)]);
      setToast(`Đã ghi nhận trả hàng cho ${returned.code}.`);
    } catch (failure) {
      showError(failure);
    } finally {
      setBusy(false);
    }
  }

  async function submitQuickAdd() {
    const name = quickAdd.name.trim();
    if (name === "" || quickAdd.salePrice <= 0) {
      setError("Vui lòng nhập tên và giá bán hợp lệ.");
      return;
    }
    setBusy(true);
    try {
      const created = await createQuickProduct({ name, barcode: quickAdd.barcode.trim(), salePrice: quickAdd.salePrice, unit: quickAdd.unit });
      await loadProducts().catch(showError);
      addProductToOrder({
        id: created.id, name: created.name, code: created.code, barcode: created.barcode ?? "", salePrice: created.salePrice,
        stock: created.stock, unit: created.unit, emoji: created.emoji, coverImageId: null,
      });
      setDialog(null);
      setQuickAdd((fields) => ({ ...EMPTY_QUICK_ADD, unit: fields.unit }));
      setToast(`Đã thêm ${created.name} vào đơn.`);
    } catch (failure) {
      showError(failure);
    } finally {
      setBusy(false);
    }
  }

  function keepCataloguePrice() {
    if (dialog?.kind !== "price" || !active) return;
    orders.updateActiveOrder({ items: setPrice(active.items, dialog.productId, dialog.catalogue) });
    setDialog(null);
  }

  function escape() {
    if (busyRef.current) return;
    if (dialog?.kind === "price") keepCataloguePrice();
    else if (dialog?.kind === "return") closeReturnDialog();
    else if (dialog) setDialog(null);
    else if (view === "history") setView("checkout");
  }

  const selectedProduct = selectedId === null ? undefined : productsById.get(selectedId);
  const selectedQuantity = active?.items.find((l) => l.productId === selectedId)?.quantity ?? 0;
  const onCounter = view === "checkout";
  const inHistory = view === "history";

  useShortcuts([
    {
      id: "sales-search", keys: "F2", section: inHistory ? "Lịch sử bán hàng" : "Bán hàng",
      label: inHistory ? "Tìm mã đơn" : "Focus quét / tìm hàng", enabled: !overlayOpen, showWhenDisabled: true,
      handler: () => document.getElementById(inHistory ? HISTORY_KEYWORD_ID : SEARCH_FIELD_ID)?.focus(),
    },
    { id: "sales-new", keys: "Ctrl+N", label: "Tạo đơn mới", section: "Bán hàng", enabled: counter, allowInEditable: true, handler: newOrder },
    { id: "sales-next-draft", keys: "Ctrl+Tab", label: "Chuyển sang đơn kế tiếp", section: "Bán hàng", enabled: counter, allowInEditable: true, handler: () => orders.cycle(1) },
    { id: "sales-previous-draft", keys: "Ctrl+Shift+Tab", label: "Chuyển về đơn trước", section: "Bán hàng", enabled: counter, allowInEditable: true, handler: () => orders.cycle(-1) },
    { id: "sales-close-draft", keys: "Ctrl+W", label: "Đóng / hủy đơn đang chọn", section: "Bán hàng", enabled: counter, allowInEditable: true, handler: () => active && askClose(active.id) },
    { id: "sales-undo", keys: "Ctrl+Z", label: "Hoàn tác thay đổi đơn gần nhất", section: "Bán hàng", enabled: counter && orders.canUndo, showInHelp: onCounter, showWhenDisabled: true, handler: undo },
    {
      id: "sales-history", keys: "F3", label: inHistory ? "Chọn khoảng ngày" : "Mở lịch sử bán hàng", section: inHistory ? "Lịch sử bán hàng" : "Bán hàng",
      enabled: !overlayOpen, handler: () => (inHistory ? document.getElementById(HISTORY_PERIOD_ID)?.focus() : openHistory()),
    },
    { id: "sales-hold", keys: "F6", label: "Tạm giữ đơn hiện tại", section: "Bán hàng", enabled: counter, showInHelp: onCounter, showWhenDisabled: true, handler: holdOrder },
    { id: "sales-held-next", keys: "F7", label: "Mở đơn đang giữ tiếp theo", section: "Bán hàng", enabled: counter && orders.orders.length > 1, showInHelp: onCounter, showWhenDisabled: true, handler: () => orders.cycle(1) },
    { id: "sales-cash", keys: "F8", label: "Mở thanh toán tiền mặt", section: "Thanh toán", enabled: counter, showInHelp: onCounter, showWhenDisabled: true, handler: () => openPaymentReview("cash") },
    { id: "sales-transfer", keys: "F9", label: "Mở thanh toán chuyển khoản", section: "Thanh toán", enabled: counter, showInHelp: onCounter, showWhenDisabled: true, handler: () => openPaymentReview("transfer") },
    { id: "sales-debt", keys: "F10", label: "Mở thanh toán ghi nợ", section: "Thanh toán", enabled: counter, showInHelp: onCounter, showWhenDisabled: true, handler: () => openPaymentReview("debt") },
    { id: "sales-line-next", keys: "ArrowDown", label: "Chọn dòng tiếp theo", section: "Dòng hàng bán", enabled: counter, handler: () => setSelectedLine(moveSelection(lineIds, selectedId, "next")) },
    { id: "sales-line-previous", keys: "ArrowUp", label: "Chọn dòng trước", section: "Dòng hàng bán", enabled: counter, handler: () => setSelectedLine(moveSelection(lineIds, selectedId, "previous")) },
    { id: "sales-line-first", keys: "Home", label: "Đến dòng đầu", section: "Dòng hàng bán", enabled: counter, handler: () => setSelectedLine(moveSelection(lineIds, selectedId, "first")) },
    { id: "sales-line-last", keys: "End", label: "Đến dòng cuối", section: "Dòng hàng bán", enabled: counter, handler: () => setSelectedLine(moveSelection(lineIds, selectedId, "last")) },
    { id: "sales-line-increase", keys: "+", label: "Tăng số lượng", section: "Dòng hàng bán", enabled: counter && !!selectedProduct, handler: () => selectedProduct && setLineQuantity(selectedProduct, selectedQuantity + 1) },
    { id: "sales-line-decrease", keys: "-", label: "Giảm số lượng", section: "Dòng hàng bán", enabled: counter && !!selectedProduct, handler: () => selectedProduct && setLineQuantity(selectedProduct, selectedQuantity - 1) },
    { id: "sales-line-quantity", keys: "F4", label: "Nhập số lượng", section: "Dòng hàng bán", enabled: counter && !!selectedProduct, showInHelp: onCounter, showWhenDisabled: true, handler: () => selectedId !== null && document.getElementById(`sale-quantity-${selectedId}`)?.focus() },
    { id: "sales-line-price", keys: "F5", label: "Sửa giá bán", section: "Dòng hàng bán", enabled: counter && !!selectedProduct, showInHelp: onCounter, showWhenDisabled: true, handler: () => selectedId !== null && document.getElementById(`sale-price-${selectedId}`)?.focus() },
    { id: "sales-line-delete", keys: "Delete", label: "Xóa dòng (có xác nhận)", section: "Dòng hàng bán", enabled: counter && !!selectedProduct, handler: () => selectedId !== null && setDialog({ kind: "removeLine", productId: selectedId }) },
    {
      id: "sales-print", keys: "Ctrl+P", label: inHistory ? "In lại phiếu" : "In phiếu gần nhất", section: inHistory ? "Lịch sử bán hàng" : "Bán hàng",
      enabled: !!(history.selected ?? receiptOrder), allowInEditable: true,
      handler: () => {
        const order = history.selected ?? receiptOrder;
        if (order) printSaleReceipt(order);
      },
    },
    { id: "sales-return", keys: "F6", label: "Trả hàng", section: "Lịch sử bán hàng", enabled: inHistory && !!history.selected && !overlayOpen, handler: openReturnDialog },
    { id: "sales-history-open", keys: "Enter", label: "Mở đơn đang chọn", section: "Lịch sử bán hàng", enabled: inHistory && !!history.selected && !overlayOpen, handler: () => history.selected && history.openOrder(history.selected.id) },
    {
      id: "sales-close-overlay", keys: "Esc", label: "Quay lại / đóng hộp thoại", section: inHistory ? "Lịch sử bán hàng" : "Bán hàng",
      enabled: overlayOpen || inHistory, allowInEditable: true, allowInDialog: true, priority: 150, handler: escape,
    },
    { id: "cash-focus", keys: "F2", label: "Focus tiền khách đưa", section: "Hộp thoại tiền mặt", enabled: reviewMethod === "cash", allowInEditable: true, allowInDialog: true, priority: 200, handler: () => document.getElementById(REVIEW_CASH_ID)?.focus() },
    { id: "cash-exact", keys: "F3", label: "Điền đúng tổng tiền", section: "Hộp thoại tiền mặt", enabled: reviewMethod === "cash", allowInEditable: true, allowInDialog: true, priority: 200, handler: () => orders.updateActiveOrder({ cashReceived: total }) },
    { id: "cash-round", keys: "F4", label: "Điền mức tiền tròn gần nhất", section: "Hộp thoại tiền mặt", enabled: reviewMethod === "cash", allowInEditable: true, allowInDialog: true, priority: 200, handler: () => orders.updateActiveOrder({ cashReceived: roundedAmount(total) }) },
  ]);

  return (
    <div className="sales-page" data-view={view}>
      {view === "checkout" ? (
        <>
          <OrderTabs
            orders={orders.orders}
            activeId={active?.id}
            onSelect={orders.select}
            onClose={askClose}
            onNew={newOrder}
            onHistory={openHistory}
          />
          {!active ? (
            <p className="sales-loading">{loading ? "Đang tải dữ liệu bán hàng từ SQLite..." : ""}</p>
          ) : (
            <div className="sales-counter">
              <div className="sales-left">
                <ProductSearch
                  query={query}
                  open={resultsOpen}
                  result={result}
                  onQueryChange={setQuery}
                  onOpenChange={setResultsOpen}
                  onAdd={addProductToOrder}
                  onSubmit={submitSearch}
                  onQuickAdd={() => setDialog({ kind: "quickAdd" })}
                />
                <CartTable
                  lines={lines}
                  unlistedCount={active.items.length - lines.length}
                  selectedId={selectedId}
                  onSelect={setSelectedLine}
                  onQuantity={(product, value) => {
                    if (value === "") orders.updateActiveOrder({ items: active.items.map((l) => (l.productId === product.id ? { ...l, quantity: 0 } : l)) });
                    else setLineQuantity(product, value);
                  }}
                  onPrice={(product, value) => orders.updateActiveOrder({ items: setPrice(active.items, product.id, value === "" ? 0 : value) })}
                  onPriceBlur={(product) => {
                    const line = orders.active?.items.find((l) => l.productId === product.id);
                    if (!line) return;
                    if (line.unitPrice <= 0) setNotice(lineNotice(`Vui lòng nhập giá bán hợp lệ cho ${product.name}.`, active.id));
                    else if (line.unitPrice !== product.salePrice)
                      setDialog({ kind: "price", productId: product.id, name: product.name, catalogue: product.salePrice, price: line.unitPrice });
                  }}
                  onRemove={(productId) => setDialog({ kind: "removeLine", productId })}
                  onClear={() => orders.updateActiveOrder({ items: [] })}
                />
              </div>
              <CheckoutPanel
                order={active}
                total={total}
                listedCount={lines.length}
                settings={catalogue.settings}
                qrUrl={catalogue.qrUrl}
                busy={busy}
                printAfter={printAfter}
                onPrintAfterChange={setPrintAfter}
                onChange={orders.updateActiveOrder}
                onReview={openPaymentReview}
                onCancelOrder={() => askClose(active.id)}
              />
            </div>
          )}
        </>
      ) : (
        <HistoryView
          history={history}
          navigationDisabled={overlayOpen}
          onBack={() => setView("checkout")}
          onPrint={() => history.selected && printSaleReceipt(history.selected)}
          onReturn={openReturnDialog}
        />
      )}

      {dialog?.kind === "review" && active && (
        <PaymentReview
          method={dialog.method}
          order={active}
          total={total}
          listedCount={lines.length}
          settings={catalogue.settings}
          error={error}
          busy={busy}
          onCash={(amount) => orders.updateActiveOrder({ cashReceived: amount })}
          onClose={() => setDialog(null)}
          onComplete={() => void completeSale()}
        />
      )}
      {dialog?.kind === "quickAdd" && (
        <QuickAddDialog
          fields={quickAdd}
          units={units}
          busy={busy}
          onChange={(changes) => setQuickAdd((fields) => ({ ...fields, ...changes }))}
          onClose={() => setDialog(null)}
          onSubmit={() => void submitQuickAdd()}
        />
      )}
      {dialog?.kind === "close" && (
        <ConfirmDialog
          id="sales-close-order"
          title={`Hủy ${dialog.label}?`}
          text="Bạn đang muốn hủy đơn này? Toàn bộ hàng và thông tin khách trong đơn sẽ bị xóa."
          cancelText="Quay lại"
          confirmText={busy ? "Đang hủy..." : "Đóng đơn"}
          focus="confirm"
          danger
          busy={busy}
          onCancel={() => setDialog(null)}
          onConfirm={() => void confirmClose(dialog.orderId)}
        />
      )}
      {dialog?.kind === "removeLine" && (
        <ConfirmDialog
          id="sales-remove-line"
          title="Xóa dòng hàng khỏi đơn?"
          text="Thao tác chỉ xóa dòng đang chọn khỏi đơn hiện tại, không ảnh hưởng tồn kho."
          cancelText="Không xóa"
          confirmText="Xóa dòng hàng"
          focus="cancel"
          danger
          onCancel={() => setDialog(null)}
          onConfirm={() => {
            if (active) orders.updateActiveOrder({ items: active.items.filter((l) => l.productId !== dialog.productId) });
            setDialog(null);
          }}
        />
      )}
      {dialog?.kind === "price" && (
        <ConfirmDialog
          id="sales-price-confirm"
          title="Xác nhận đổi giá bán?"
          text={`${dialog.name} sẽ được bán với giá ${formatMoney(dialog.price)} thay vì ${formatMoney(dialog.catalogue)} trong đơn này.`}
          cancelText="Giữ giá cũ"
          confirmText="Dùng giá mới"
          focus="cancel"
          onCancel={keepCataloguePrice}
          onConfirm={() => {
            setDialog(null);
            setToast("Đã áp dụng giá bán riêng cho dòng hàng.");
          }}
        />
      )}
      {dialog?.kind === "return" && history.selected && (
        <ReturnDialog
          order={history.selected}
          chosen={returnChosen}
          reason={returnReason}
          busy={busy}
          onChosen={(itemId, quantity) => setReturnChosen((chosen) => ({ ...chosen, [itemId]: quantity }))}
          onReason={setReturnReason}
          onClose={closeReturnDialog}
          onSubmit={() => void submitReturn()}
        />
      )}

      {error && (
        <div className="sales-error" role="alert">
          <span>{error}</span>
          <button type="button" className="sales-icon-button" aria-label="Đóng thông báo" onClick={() => setError("")}>
            <X size={15} />
          </button>
        </div>
      )}
      {toast && (
        <div className="sales-toast" role="status">
          <CheckCircle2 size={17} aria-hidden="true" />
          <span>{toast}</span>
        </div>
      )}
      {receiptOrder && <SaleReceipt order={receiptOrder} settings={catalogue.settings} />}
    </div>
  );
}
