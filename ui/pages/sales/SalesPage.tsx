// The counter screen: open orders in tabs, the product search and the cart,
// the payment, and the history with returns and reprints. This file holds the
// page's state and one useBusyGuard for its commands. Its parts and their
// rules: docs/architecture.md, "The Sales page"; the catalogue 0006, a scan
// 0013, the speed 0016 to 0019 (docs/decisions/); every pause: timing.ts.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { catalogueChangeCount } from "../../shell/catalogueChanges";
import { errorMessageOf } from "../../shell/invoke";
import { printAfterRender } from "../../shell/print/printPage";
import { useScanHandler, useShortcutContext, useShortcuts, writeFieldText, type PageScan, type ScanAnswer } from "../../shell/shortcuts/ShortcutProvider";
import { useScannedWhilePrinting } from "../../shell/print/useScannedWhilePrinting";
import { useBusyGuard } from "../../shell/useBusyGuard";
import { addProduct, linesFull, listedLines, orderTotal, setPrice, setQuantity, shownSelection, tooManyLines } from "./cart";
import { CartTable } from "./CartTable";
import { CheckoutPanel } from "./CheckoutPanel";
import { createQuickProduct, listOpenOrders, listUnits, returnSale } from "./commands";
import { formatMoney } from "./format";
import { NO_NOTICE, afterSave, lineNotice, pageNotice, saveProblemText, type Notice } from "./notice";
import { HistoryView, focusHistoryRow } from "./HistoryView";
import { returnInput } from "./history";
import { OrderTabs } from "./OrderTabs";
import { ORDER_FIELDS, checkoutRefusal, reviewRefusal } from "./payment";
import { fillReviewCash } from "./PaymentReview";
import { refusedField, refuseSubmit } from "../../shell/inputs/refusals";
import { ProductSearch, SEARCH_FIELD_ID, type ProductSearchHandle } from "./ProductSearch";
import { QUICK_BARCODE_ID, type QuickAddFields } from "./QuickAddDialog";
import type { PaymentMethod, SaleOrder, ShownProduct } from "./records";
import { SalesDialogs, type SalesDialog } from "./SalesDialogs";
import { salesShortcuts } from "./salesShortcuts";
import { RECEIPT_ID, SaleReceipt } from "./SaleReceipt";
import { productForEnter } from "./search";
import { useOpenOrders } from "./useOpenOrders";
import { useSaleCatalogue } from "./useSaleCatalogue";
import { PictureProvider } from "../../shell/pictures/pictures";
import { useSalesHistory } from "./useSalesHistory";
import { useLatest } from "../../shell/useLatest";
import { useScanFocus } from "./useScanFocus";
import { useDrawnAfterScan } from "./useDrawnAfterScan";
import "./sales.css";
import { Notices, TOAST_MS, useToast } from "../../shell/dialog/Notices";

export interface SalesPageProps {
  /** The view the page opens with; read once when it mounts. */
  initialView?: "checkout" | "history";
}

const NOT_FOUND = "Không tìm thấy hàng hóa. Bạn có thể thêm nhanh để bán ngay.";

// Drawn again only when what it shows changed: a scan's first frame leaves it as it was.
const ShownCheckoutPanel = memo(CheckoutPanel);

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
  // Setting the text already shown draws nothing.
  const setError = useCallback((text: string) => setNotice((shown) => (shown.text === text && shown.orderId === null ? shown : pageNotice(text))), []);
  const [toast, setToast] = useToast(TOAST_MS.sales);
  // One command of the page at a time: close, checkout, quick add, return.
  const { busy, begin, end, isBusy } = useBusyGuard();
  const [loading, setLoading] = useState(true);
  const [dialog, setDialog] = useState<SalesDialog | null>(null);
  const searchBox = useRef<ProductSearchHandle>(null);
  const [selectedLine, setSelectedLine] = useState<number | null>(null);
  const [printAfter, setPrintAfter] = useState(false);
  const [receiptOrder, setReceiptOrder] = useState<SaleOrder | null>(null);
  const [units, setUnits] = useState<string[]>([]);
  // The price a line's price field held when it took the focus.
  const priceAtFocus = useRef<{ productId: number; price: number } | null>(null);

  const showError = useCallback((failure: unknown) => setError(errorMessageOf(failure)), [setError]);
  // A refused automatic save, per order: said until that order saves again.
  const [saveProblems, setSaveProblems] = useState<ReadonlyMap<string, string>>(new Map());
  const nameOfProduct = useRef<(productId: number) => string>(String);
  const orders = useOpenOrders({
    failed: (failure, order) => {
      if (!order) return showError(failure);
      const text = saveProblemText(order, errorMessageOf(failure), nameOfProduct.current);
      setSaveProblems((shown) => (shown.get(order.id) === text ? shown : new Map(shown).set(order.id, text)));
    },
    saved: (order) => {
      setNotice((shown) => afterSave(shown, order));
      setSaveProblems((shown) => {
        if (!shown.has(order.id)) return shown;
        const next = new Map(shown);
        next.delete(order.id);
        return next;
      });
    },
  });
  const catalogue = useSaleCatalogue();
  const history = useSalesHistory(showError, () => setError(""));
  useShortcutContext(view === "history" ? "Lịch sử bán hàng" : "Bán hàng");

  // Loading: products, open orders and units together; settings apart. A
  // catalogue kept from an earlier visit shows at once; when it may be stale
  // (a product or stock changed meanwhile) it is read again behind the
  // counter, off the page's thread, and what changed is then applied.
  const { loadProducts } = catalogue;
  const { setLoaded } = orders;
  useEffect(() => {
    let current = true;
    const products = catalogue.held ? Promise.resolve(null) : loadProducts();
    if (catalogue.held) loadProducts().catch((failure) => current && showError(failure));
    Promise.all([products, listOpenOrders(), listUnits()])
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

  const productsById = catalogue.productsById;
  const searchIndex = catalogue.searchIndex;
  nameOfProduct.current = (productId) => productsById.get(productId)?.name ?? `mã hàng ${productId}`;

  const active = orders.active;
  // On the lines, not the order: a key in the customer's name lists nothing anew.
  const activeItems = active?.items;
  const lines = useMemo(() => listedLines(activeItems, productsById), [activeItems, productsById]);
  const lineIds = useMemo(() => lines.map((l) => l.product.id), [lines]);
  const selectedId = shownSelection(lineIds, selectedLine);
  const total = orderTotal(active);
  const overlayOpen = dialog !== null;
  const counter = view === "checkout" && !overlayOpen;
  const reviewMethod = dialog?.kind === "review" ? dialog.method : null;
  useScanFocus(counter && !loading, active?.id);
  // A scan draws its line first, then the tabs, then the panel (useDrawnAfterScan);
  // any other change of the orders draws them at once.
  const shownNow = useMemo(() => ({ orders: orders.orders, active, total, listedCount: lines.length }), [orders.orders, active, total, lines.length]);
  const drawn = useDrawnAfterScan(shownNow);
  const { subscribe } = orders;
  useEffect(() => subscribe(drawn.release), [subscribe, drawn.release]);

  // ---- cart -------------------------------------------------------------
  /**
   * A refused scan keeps its text and its message, the text selected whole:
   * a scanner cannot clear the field, so the next scan must replace it.
   */
  function refuseScan(text: string) {
    setError(text);
    const field = document.getElementById(SEARCH_FIELD_ID);
    if (field instanceof HTMLInputElement && field === document.activeElement) field.select();
  }

  /** `inDialog`: added from the payment review, which keeps the focus and the search as they are. */
  function addProductToOrder(product: ShownProduct, inDialog = false) {
    const order = orders.activeNow();
    if (!order) return;
    const change = addProduct(order.items, product);
    if (!change.ok) {
      if (inDialog) setError(change.error);
      else refuseScan(change.error);
      return;
    }
    if (inDialog) {
      orders.updateActiveOrder({ items: change.items });
      setError("");
      return;
    }
    // The selected line stays selected: the cashier may be working on it.
    drawn.scan(shownNow, () => orders.updateActiveOrder({ items: change.items }));
    setError("");
    // Last: it draws everything above at once.
    searchBox.current?.clear();
    document.getElementById(SEARCH_FIELD_ID)?.focus();
  }

  /**
   * A scan wherever the keys were (useScanHandler): it goes to the active
   * order's cart, the field it typed into holding again what it held before.
   * The payment review takes it into its order and shows the new total; a
   * confirmation keeps it until it closes; the quick add takes it as the new
   * product's barcode. In the search field a scan ended by Enter is the
   * field's own submit.
   */
  function takeScan(scan: PageScan): ScanAnswer {
    if (view !== "checkout" || !orders.activeNow()) return "pass";
    const search = document.getElementById(SEARCH_FIELD_ID);
    if (dialog === null) {
      if (!(search instanceof HTMLInputElement)) return "pass";
      if (scan.target === search) {
        if (scan.ending === "enter" && (scan.start.target !== search || scan.start.value === "")) return "pass";
        submitSearch(search.value);
        return "taken";
      }
      scan.restore();
      // An undo after the scan takes its line away, not the digits it typed.
      orders.forgetBurst(scan.code.length + 2);
      // As if scanned into the search field: a refused code stays there, selected.
      search.value = scan.code;
      search.focus();
      submitSearch(scan.code);
      return "taken";
    }
    if (dialog.kind === "review") {
      // A sale being completed drops what is added to it: the scan waits for the next order.
      if (isBusy()) return "later";
      scan.restore();
      orders.forgetBurst(scan.code.length + 2);
      const product = productForEnter(searchIndex, scan.code);
      if (product) addProductToOrder(product, true);
      else setError(NOT_FOUND);
      return "taken";
    }
    if (dialog.kind === "quickAdd") {
      scan.restore();
      const barcode = document.getElementById(QUICK_BARCODE_ID);
      if (barcode instanceof HTMLInputElement) writeFieldText(barcode, scan.code);
      return "taken";
    }
    if (dialog.kind === "return") return "pass";
    return "later";
  }
  useScanHandler(takeScan);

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

  function submitSearch(text: string) {
    if (text.trim() === "") return;
    const product = productForEnter(searchIndex, text);
    if (!product) {
      refuseScan(NOT_FOUND);
      return;
    }
    addProductToOrder(product);
  }

  // The search and the cart's rows are memoised: they get callbacks that never
  // change and call the latest.
  const onAdd = useLatest(addProductToOrder);
  const onSubmit = useLatest(submitSearch);
  // A scan the print dialog kept from itself is a scan at the counter once it closed.
  useScannedWhilePrinting(submitSearch);
  const openQuickAdd = useLatest(() => setDialog({ kind: "quickAdd" }));
  const onLineQuantity = useLatest((product: ShownProduct, value: number | "") => {
    if (value === "") orders.updateActiveOrder({ items: active!.items.map((l) => (l.productId === product.id ? { ...l, quantity: 0 } : l)) });
    else setLineQuantity(product, value);
  });
  const onLinePrice = useLatest((product: ShownProduct, value: number | "") =>
    orders.updateActiveOrder({ items: setPrice(active!.items, product.id, value === "" ? 0 : value) }),
  );
  const onLinePriceFocus = useLatest((product: ShownProduct) => {
    const line = orders.activeNow()?.items.find((l) => l.productId === product.id);
    priceAtFocus.current = { productId: product.id, price: line?.unitPrice ?? 0 };
  });
  const onLinePriceBlur = useLatest((product: ShownProduct) => {
    const line = orders.activeNow()?.items.find((l) => l.productId === product.id);
    const atFocus = priceAtFocus.current?.productId === product.id ? priceAtFocus.current.price : line?.unitPrice;
    priceAtFocus.current = null;
    // A refused text says nothing about the price the line still holds.
    if (!line || refusedField(`#sale-price-${product.id}`)) return;
    // Only a price edited in the field asks; the old price is the one it had, which
    // differs from the catalogue's when that was changed since the line was added.
    const previous = atFocus !== undefined && atFocus > 0 ? atFocus : product.salePrice;
    if (line.unitPrice <= 0) setNotice(lineNotice(`Vui lòng nhập giá bán hợp lệ cho ${product.name}.`, active!.id));
    else if (line.unitPrice !== atFocus && line.unitPrice !== product.salePrice)
      setDialog({ kind: "price", productId: product.id, name: product.name, previous, price: line.unitPrice });
  });
  const leaveLine = useLatest(() => document.getElementById(SEARCH_FIELD_ID)?.focus());
  const askRemoveLine = useLatest((productId: number) => setDialog({ kind: "removeLine", productId }));
  const clearLines = useLatest(() => orders.updateActiveOrder({ items: [] }));
  const onOrderChange = useLatest(orders.updateActiveOrder);
  const onOrderType = useLatest(orders.typeIntoActive);
  const orderNow = useLatest(orders.activeNow);
  const onSelectOrder = useLatest(orders.select);
  const onCloseOrder = useLatest(askClose);
  const onNewOrder = useLatest(newOrder);
  const onOpenHistory = useLatest(openHistory);
  const onReview = useLatest(openPaymentReview);
  const onCancelActive = useLatest(() => active && askClose(active.id));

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
    if (isBusy()) return;
    const order = orders.orders.find((o) => o.id === orderId);
    if (order) setDialog({ kind: "close", orderId, label: order.label });
  }

  async function confirmClose(orderId: string) {
    if (!begin()) return;
    try {
      await orders.close(orderId);
      setDialog(null);
      setToast("Đã hủy đơn đang chọn.");
    } catch (failure) {
      showError(failure);
    } finally {
      end();
    }
  }

  function undo() {
    if (orders.undo()) setToast("Đã hoàn tác thay đổi gần nhất của đơn.");
  }

  // ---- payment ----------------------------------------------------------
  function openPaymentReview(method: PaymentMethod) {
    // As of now: the order's texts are drawn a moment after their keys.
    const order = orders.activeNow();
    if (!order) return;
    const refusal = refuseSubmit(ORDER_FIELDS) ?? reviewRefusal(order, method, catalogue.settings?.bankName);
    if (refusal) {
      setError(refusal);
      return;
    }
    orders.updateActiveOrder({ paymentMethod: method, cashReceived: method === "cash" ? order.cashReceived : 0 });
    setDialog({ kind: "review", method });
    setError("");
  }

  async function completeSale() {
    const order = orders.activeNow();
    if (!order || isBusy()) return;
    const refusal = refuseSubmit(ORDER_FIELDS) ?? checkoutRefusal(order);
    if (refusal) {
      setError(refusal);
      return;
    }
    if (!begin()) return;
    setError("");
    try {
      const changesBefore = catalogueChangeCount();
      const sold = await orders.checkout(order);
      setDialog(null);
      searchBox.current?.clear();
      setSelectedLine(null);
      // The stock shown is lowered at once by what was sold, as the checkout
      // stored it; the list read again behind it (off the page's thread, once
      // no key has come for a moment) brings whatever else changed. The next
      // scan waits for neither.
      catalogue.applySale(order.items, changesBefore);
      catalogue.reloadWhenQuiet(showError);
      setToast(`Đã hoàn tất ${sold.code} · ${formatMoney(sold.total)}.`);
      if (printAfter) printSaleReceipt(sold);
      focusById(SEARCH_FIELD_ID);
    } catch (failure) {
      showError(failure);
    } finally {
      end();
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
    if (history.selected) setDialog({ kind: "return" });
  }

  function closeReturnDialog() {
    setDialog(null);
    focusHistoryRow();
  }

  async function submitReturn(chosen: Record<number, number>, reason: string) {
    const order = history.selected;
    if (!order || isBusy()) return;
    const refused = refuseSubmit("#sales-return-dialog");
    if (refused) {
      setError(refused);
      return;
    }
    const checked = returnInput(order, chosen, reason);
    if (!checked.ok) {
      setError(checked.error);
      return;
    }
    if (!begin()) return;
    let returned: SaleOrder;
    try {
      returned = await returnSale(checked.input);
      history.setSelected(returned);
      closeReturnDialog();
    } catch (failure) {
      showError(failure);
      return;
    } finally {
      end();
    }
    // The return is stored and shown: the page takes keys again (Esc to the
    // counter) while the list and the stock are read anew.
    await Promise.all([history.runHistorySearch(returned.id), loadProducts().catch(showError)]);
    setToast(`Đã ghi nhận trả hàng cho ${returned.code}.`);
  }

  /** True when the product was made and added: the dialog then empties its fields. */
  async function submitQuickAdd(fields: QuickAddFields): Promise<boolean> {
    const refused = refuseSubmit("#sales-quick-add");
    if (refused) {
      setError(refused);
      return false;
    }
    const name = fields.name.trim();
    if (name === "" || fields.salePrice <= 0) {
      setError("Vui lòng nhập tên và giá bán hợp lệ.");
      return false;
    }
    // The new product would be a line the order's save refuses: it is not made either.
    const order = orders.activeNow();
    if (order && linesFull(order.items)) {
      setError(tooManyLines);
      return false;
    }
    if (!begin()) return false;
    try {
      const created = await createQuickProduct({ name, barcode: fields.barcode.trim(), salePrice: fields.salePrice, unit: fields.unit });
      await loadProducts().catch(showError);
      addProductToOrder({
        id: created.id, name: created.name, code: created.code, barcode: created.barcode ?? "", salePrice: created.salePrice,
        stock: created.stock, unit: created.unit, emoji: created.emoji, coverImageId: null,
      });
      setDialog(null);
      setToast(`Đã thêm ${created.name} vào đơn.`);
      return true;
    } catch (failure) {
      showError(failure);
      return false;
    } finally {
      end();
    }
  }

  /** "Giữ giá cũ": the price the line had before this edit. */
  function keepOldPrice() {
    if (dialog?.kind !== "price" || !active) return;
    orders.updateActiveOrder({ items: setPrice(active.items, dialog.productId, dialog.previous) });
    setDialog(null);
  }

  function escape() {
    if (isBusy()) return;
    if (dialog?.kind === "price") keepOldPrice();
    else if (dialog?.kind === "return") closeReturnDialog();
    else if (dialog) setDialog(null);
    else if (view === "history") setView("checkout");
  }

  // Orders that left the tabs (closed, sold) no longer speak.
  const saveProblem = orders.orders.map((order) => saveProblems.get(order.id)).find((text) => text !== undefined);
  const selectedProduct = selectedId === null ? undefined : productsById.get(selectedId);
  const selectedQuantity = active?.items.find((l) => l.productId === selectedId)?.quantity ?? 0;

  useShortcuts(
    salesShortcuts(
      {
        view, overlayOpen, reviewMethod, canUndo: orders.canUndo, orderCount: orders.orders.length, lineIds, selectedId,
        selectedProduct, selectedQuantity, total, printable: history.selected ?? receiptOrder, historySelected: history.selected,
      },
      {
        newOrder,
        cycle: orders.cycle,
        closeActive: () => active && askClose(active.id),
        undo,
        openHistory,
        holdOrder,
        openPaymentReview,
        selectLine: setSelectedLine,
        setLineQuantity,
        askRemoveLine: (productId) => setDialog({ kind: "removeLine", productId }),
        print: printSaleReceipt,
        openReturnDialog,
        openHistoryOrder: history.openOrder,
        escape,
        setCash: (amount) => fillReviewCash(amount, (cash) => orders.updateActiveOrder({ cashReceived: cash })),
      },
    ),
  );

  return (
    <div className="sales-page" data-view={view}>
      {view === "checkout" ? (
        <>
          <OrderTabs
            orders={drawn.tabs.orders}
            activeId={drawn.tabs.active?.id}
            onSelect={onSelectOrder}
            onClose={onCloseOrder}
            onNew={onNewOrder}
            onHistory={onOpenHistory}
          />
          {!active ? (
            <p className="sales-loading">{loading ? "Đang tải dữ liệu bán hàng từ SQLite..." : ""}</p>
          ) : (
            <div className="sales-counter">
              <div className="sales-left">
                <ProductSearch
                  ref={searchBox}
                  searchIndex={searchIndex}
                  onAdd={onAdd}
                  onSubmit={onSubmit}
                  onQuickAdd={openQuickAdd}
                />
                <CartTable
                  lines={lines}
                  unlistedCount={active.items.length - lines.length}
                  selectedId={selectedId}
                  onSelect={setSelectedLine}
                  onQuantity={onLineQuantity}
                  onPrice={onLinePrice}
                  onPriceFocus={onLinePriceFocus}
                  onPriceBlur={onLinePriceBlur}
                  onLeaveLine={leaveLine}
                  onRemove={askRemoveLine}
                  onClear={clearLines}
                />
              </div>
              <ShownCheckoutPanel
                order={drawn.panel.active ?? active}
                total={drawn.panel.total}
                listedCount={drawn.panel.listedCount}
                settings={catalogue.settings}
                qrUrl={catalogue.qrUrl}
                busy={busy}
                printAfter={printAfter}
                onPrintAfterChange={setPrintAfter}
                onChange={onOrderChange}
                onType={onOrderType}
                orderNow={orderNow}
                subscribe={orders.subscribe}
                onReview={onReview}
                onCancelOrder={onCancelActive}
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

      <SalesDialogs
        dialog={dialog}
        busy={busy}
        error={error}
        active={active}
        total={total}
        listedCount={lines.length}
        productsById={productsById}
        settings={catalogue.settings}
        units={units}
        returnOrder={history.selected}
        onClose={() => setDialog(null)}
        onCash={(amount) => orders.updateActiveOrder({ cashReceived: amount })}
        onComplete={() => void completeSale()}
        onQuickAdd={submitQuickAdd}
        onConfirmClose={(orderId) => void confirmClose(orderId)}
        onRemoveLine={(productId) => {
          if (active) orders.updateActiveOrder({ items: active.items.filter((l) => l.productId !== productId) });
          setDialog(null);
        }}
        onKeepPrice={keepOldPrice}
        onNewPrice={() => {
          setDialog(null);
          setToast("Đã áp dụng giá bán riêng cho dòng hàng.");
        }}
        onReturnClose={closeReturnDialog}
        onReturn={(chosen, reason) => void submitReturn(chosen, reason)}
      />

      <Notices toast={toast} error={error} onCloseError={() => setError("")} errorWithToast>
        {saveProblem !== undefined && (
          <div className="notice notice--error notice--save" role="alert">
            <span>{saveProblem}</span>
          </div>
        )}
      </Notices>
      {receiptOrder && <SaleReceipt order={receiptOrder} settings={catalogue.settings} />}
    </div>
  );
}
