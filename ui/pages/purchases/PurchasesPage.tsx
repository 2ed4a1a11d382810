// The Purchases page: receiving goods into stock, and the receipts' history.
// Layout and wiring; the rules live in receipt.ts (lines, validity and
// totals, the Enter rule, the hits, the selected line), the loads in the
// hooks: usePurchaseCatalogue reads the product list without pictures (a hit
// or a line reads its picture through the shell's picture cache) and keeps it
// with its version, read again only when the program's version of it moved
// (docs/decisions/0012). Thin views:
// ProductPicker (it holds the search text, so a key draws it alone),
// LinesTable, ReceiptPanel, PurchaseDialogs, HistoryView.
// A line whose money or quantity field shows a refused text counts as holding
// no value, so the receipt cannot be submitted. Dialogs and notices are the
// shell's (layout="plain", class page-dialog) over ui/pages/common/common.css.
// End to end: tests/e2e/purchases-page.test.mjs; figures:
// bench/back_office_pages.sh.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { History } from "lucide-react";
import type {
  PurchaseHistoryFilter, PurchaseProduct, PurchaseReceipt, PurchaseReceiptSummary,
} from "../../shell/records";
import { errorMessageOf } from "../../shell/invoke";
import { useShortcuts } from "../../shell/shortcuts/ShortcutProvider";
import type { ShortcutDefinition } from "../../shell/shortcuts/registry";
import { printPage } from "../../shell/print/printPage";
import { Notices, TOAST_MS, useToast } from "../../shell/dialog/Notices";
import { useBusyGuard } from "../../shell/useBusyGuard";
import { useRefusedFields } from "../../shell/inputs/refusals";
import "../common/common.css";
import { createPurchase, listPurchaseHistory, readPurchase } from "./commands";
import { formatPurchaseMoney, localDate, showDate } from "./format";
import { HistoryView } from "./HistoryView";
import { LinesTable } from "./LinesTable";
import { ProductPicker } from "./ProductPicker";
import { CancelReceiptDialog, ConfirmReceiptDialog, RemoveLineDialog } from "./PurchaseDialogs";
import { ReceiptPanel, type ReceiptFields } from "./ReceiptPanel";
import {
  addProduct, canSubmit, changeLine, costFieldId, createHitFinder, effectiveSelection, lineAsShown,
  moveSelection, productForEnter, quantityFieldId, receiptTotals, stepQuantity, type ReceiptLine,
} from "./receipt";
import { usePurchaseCatalogue } from "./usePurchaseCatalogue";
import "./purchases.css";
import { PictureProvider } from "../../shell/pictures/pictures";

export interface PurchasesPageProps {
  onOpenProducts: () => void;
}

const freshFields = (): ReceiptFields => ({
  purchaseDate: localDate(new Date()),
  supplierName: "",
  note: "",
  paymentStatus: "paid",
});

const defaultFilter = (): PurchaseHistoryFilter => ({
  fromDate: localDate(new Date(), 30),
  toDate: localDate(new Date()),
  supplier: "",
  paymentStatus: "",
});

const focusById = (id: string) => document.getElementById(id)?.focus();
const focusSearch = () => focusById("purchase-product-search");

export function PurchasesPage(props: PurchasesPageProps) {
  return (
    <PictureProvider>
      <PurchasesScreen {...props} />
    </PictureProvider>
  );
}

function PurchasesScreen({ onOpenProducts }: PurchasesPageProps) {
  const catalogue = usePurchaseCatalogue();
  const [view, setView] = useState<"create" | "history">("create");
  const [lines, setLines] = useState<ReceiptLine[]>([]);
  // The picker's text, kept for when the create view comes back; the picker
  // holds what it shows, so a key does not draw the page.
  const searchKept = useRef("");
  const [searchEmptied, setSearchEmptied] = useState(0);
  const emptySearch = useCallback(() => {
    searchKept.current = "";
    setSearchEmptied((n) => n + 1);
  }, []);
  const keepSearch = useCallback((text: string) => {
    searchKept.current = text;
  }, []);
  const [fields, setFields] = useState<ReceiptFields>(freshFields);
  const [chosenLine, setChosenLine] = useState<number | null>(null);
  const { busy: submitting, begin, end } = useBusyGuard();
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [cancelOpen, setCancelOpen] = useState(false);
  const [lineToRemove, setLineToRemove] = useState<number | null>(null);
  const [error, setError] = useState("");
  const [toast, showToast] = useToast(TOAST_MS.purchases);
  const [filter, setFilter] = useState<PurchaseHistoryFilter>(defaultFilter);
  const [historyRows, setHistoryRows] = useState<PurchaseReceiptSummary[]>([]);
  const [historyLoading, setHistoryLoading] = useState(false);
  const [shownReceipt, setShownReceipt] = useState<PurchaseReceipt | null>(null);
  const [selectedRow, setSelectedRow] = useState<number | null>(null);

  const { reload } = catalogue;
  useEffect(() => {
    reload().catch((failure) => setError(errorMessageOf(failure)));
  }, [reload]);

  const { index, byId: productsById } = catalogue;
  const findHits = useMemo(() => createHitFinder(index), [index]);
  // A line whose field refuses its text is counted without that value: no total, no submit.
  const { isRefused } = useRefusedFields();
  const counted = lines.map((line) => lineAsShown(line, isRefused));
  const totals = receiptTotals(counted);
  const selected = effectiveSelection(lines, chosenLine);
  const submittable = canSubmit(counted, fields.purchaseDate, submitting);
  const anyDialog = confirmOpen || cancelOpen || lineToRemove !== null;
  const lineDialog = confirmOpen || lineToRemove !== null;

  const add = useCallback((product: PurchaseProduct) => {
    setLines((current) => addProduct(current, product));
    setChosenLine(product.id);
    emptySearch();
    focusSearch();
  }, [emptySearch]);

  const onEnter = useCallback(
    (text: string) => {
      const product = productForEnter(index, text);
      if (product) add(product);
    },
    [index, add],
  );

  const onFieldsChange = useCallback((change: Partial<ReceiptFields>) => setFields((current) => ({ ...current, ...change })), []);
  const onCancelReceipt = useCallback(() => setCancelOpen(true), []);
  const onSubmitReceipt = useCallback(() => submittable && setConfirmOpen(true), [submittable]);

  const onLineChange = useCallback((productId: number, change: Partial<ReceiptLine>) => {
    setLines((current) => changeLine(current, productId, change));
  }, []);

  function resetForm() {
    setLines([]);
    emptySearch();
    setFields(freshFields());
    setChosenLine(null);
    setError("");
  }

  async function store() {
    if (!submittable || !begin()) return;
    setError("");
    try {
      const receipt = await createPurchase({ ...fields, items: lines });
      setConfirmOpen(false);
      resetForm();
      focusSearch();
      showToast(`Đã nhập kho thành công ${receipt.code} · ${formatPurchaseMoney(receipt.total)}`);
      try {
        await reload();
      } catch (failure) {
        setError(errorMessageOf(failure));
      }
    } catch (failure) {
      setConfirmOpen(false);
      setError(errorMessageOf(failure));
    } finally {
      end();
    }
  }

  async function searchHistory(using: PurchaseHistoryFilter = filter, shown: PurchaseReceipt | null = shownReceipt) {
    setHistoryLoading(true);
    setError("");
    try {
      const rows = await listPurchaseHistory(using);
      setHistoryRows(rows);
      if (shown && !rows.some((row) => row.id === shown.id)) {
        setShownReceipt(null);
        setSelectedRow(null);
      }
    } catch (failure) {
      setError(errorMessageOf(failure));
    } finally {
      setHistoryLoading(false);
    }
  }

  function openHistory() {
    setView("history");
    setShownReceipt(null);
    setSelectedRow(null);
    void searchHistory(filter, null);
  }

  async function openReceipt(receiptId: number) {
    setSelectedRow(receiptId);
    setError("");
    try {
      setShownReceipt(await readPurchase(receiptId));
    } catch (failure) {
      setError(errorMessageOf(failure));
    }
  }

  function closeTopmost() {
    if (submitting) return;
    if (lineToRemove !== null) setLineToRemove(null);
    else if (cancelOpen) setCancelOpen(false);
    else if (confirmOpen) setConfirmOpen(false);
    else if (view === "history") setView("create");
  }

  const inCreate = view === "create";
  const lineKeys = inCreate && !lineDialog && !cancelOpen;
  const shortcuts: ShortcutDefinition[] = [
    { id: "purchase-search", keys: "F2", label: "Tìm / quét hàng", section: "Nhập hàng", enabled: inCreate && !anyDialog, handler: focusSearch },
    {
      id: "purchase-new", keys: "Ctrl+N", label: "Tạo phiếu nhập mới", section: "Nhập hàng", enabled: !anyDialog, allowInEditable: true,
      handler: () => {
        if (view === "history") {
          resetForm();
          setView("create");
        } else if (lines.length > 0) setCancelOpen(true);
        else focusSearch();
      },
    },
    {
      id: "purchase-line-next", keys: "ArrowDown", label: "Chọn dòng tiếp theo", section: "Dòng hàng nhập", enabled: lineKeys,
      handler: () => setChosenLine(moveSelection(lines, selected, 1)),
    },
    {
      id: "purchase-line-previous", keys: "ArrowUp", label: "Chọn dòng trước", section: "Dòng hàng nhập", enabled: lineKeys,
      handler: () => setChosenLine(moveSelection(lines, selected, -1)),
    },
    {
      id: "purchase-line-increase", keys: "+", label: "Tăng số lượng", section: "Dòng hàng nhập", enabled: lineKeys && selected !== null,
      handler: () => selected !== null && setLines(stepQuantity(lines, selected, 1)),
    },
    {
      id: "purchase-line-decrease", keys: "-", label: "Giảm số lượng", section: "Dòng hàng nhập", enabled: lineKeys && selected !== null,
      handler: () => selected !== null && setLines(stepQuantity(lines, selected, -1)),
    },
    {
      id: "purchase-line-quantity", keys: "F4", label: "Sửa số lượng", section: "Dòng hàng nhập", enabled: lineKeys && selected !== null,
      handler: () => selected !== null && focusById(quantityFieldId(selected)),
    },
    {
      id: "purchase-line-cost", keys: "F5", label: "Sửa giá mua", section: "Dòng hàng nhập", enabled: lineKeys && selected !== null,
      handler: () => selected !== null && focusById(costFieldId(selected)),
    },
    {
      id: "purchase-supplier", keys: "F6", label: "Chọn nhà cung cấp", section: "Nhập hàng", enabled: inCreate && !lineDialog,
      handler: () => focusById("purchase-supplier"),
    },
    {
      id: "purchase-line-delete", keys: "Delete", label: "Xóa dòng (có xác nhận)", section: "Dòng hàng nhập",
      enabled: inCreate && !lineDialog && selected !== null, handler: () => setLineToRemove(selected),
    },
    {
      id: "purchase-submit", keys: "Ctrl+Enter", label: "Kiểm tra và nhập kho", section: "Nhập hàng",
      enabled: inCreate && !lineDialog && submittable, allowInEditable: true, handler: () => setConfirmOpen(true),
    },
    {
      id: "purchase-confirm", keys: "Enter", label: "Xác nhận nhập kho", section: "Hộp thoại nhập kho",
      enabled: confirmOpen && !submitting, allowInDialog: true, priority: 200, handler: store,
    },
    {
      id: "purchase-print", keys: "Ctrl+P", label: "In phiếu nhập", section: "Nhập hàng", enabled: !lineDialog, allowInEditable: true,
      handler: () => printPage({ paper: "a4-portrait" }).catch((failure) => setError(errorMessageOf(failure))),
    },
    {
      id: "purchase-close", keys: "Esc", label: "Quay lại / đóng hộp thoại", section: view === "history" ? "Lịch sử nhập hàng" : "Nhập hàng",
      enabled: anyDialog || view === "history", allowInEditable: true, allowInDialog: true, priority: 150, handler: closeTopmost,
    },
  ];
  useShortcuts(shortcuts);

  const removeProduct = lineToRemove === null ? undefined : productsById.get(lineToRemove);
  return (
    <div className="back-office-page purchases-page" data-page="purchases" aria-busy={catalogue.loading}>
      {view === "create" ? (
        <>
          <header className="page-header purchase-header">
            <div>
              <p className="page-eyebrow">Phiếu nhập mới · Ngày {showDate(fields.purchaseDate)}</p>
              <h1>Nhập hàng vào kho</h1>
              <p>Chọn hàng, nhập số lượng và giá mua rồi xác nhận một lần.</p>
            </div>
            <button type="button" className="page-button" onClick={openHistory}>
              <History size={16} aria-hidden="true" />
              Xem lịch sử nhập
            </button>
          </header>
          <div className="purchase-columns">
            <div className="purchase-left">
              <ProductPicker
                initialText={searchKept.current}
                emptiedBy={searchEmptied}
                findHits={findHits}
                onSearchChange={keepSearch}
                onEnter={onEnter}
                onAdd={add}
                onOpenProducts={onOpenProducts}
              />
              <LinesTable
                lines={lines}
                productsById={productsById}
                selected={selected}
                loading={catalogue.loading}
                onSelect={setChosenLine}
                onChange={onLineChange}
                onRemove={setLineToRemove}
              />
            </div>
            <ReceiptPanel
              fields={fields}
              lineCount={lines.length}
              totals={totals}
              submittable={submittable}
              onChange={onFieldsChange}
              onCancel={onCancelReceipt}
              onSubmit={onSubmitReceipt}
            />
          </div>
        </>
      ) : (
        <HistoryView
          filter={filter}
          rows={historyRows}
          loading={historyLoading}
          shown={shownReceipt}
          selectedId={selectedRow}
          onFilterChange={(change) => setFilter((current) => ({ ...current, ...change }))}
          onSearch={() => void searchHistory()}
          onClearFilter={() => setFilter(defaultFilter())}
          onOpen={(id) => void openReceipt(id)}
          onBack={() => setView("create")}
        />
      )}
      {confirmOpen && (
        <ConfirmReceiptDialog
          fields={fields}
          lineCount={lines.length}
          totalQuantity={totals.totalQuantity}
          total={totals.total ?? 0}
          submitting={submitting}
          onBack={() => setConfirmOpen(false)}
          onConfirm={() => void store()}
        />
      )}
      {lineToRemove !== null && (
        <RemoveLineDialog
          key={removeProduct?.id}
          onKeep={() => setLineToRemove(null)}
          onConfirm={() => {
            setLines((current) => current.filter((line) => line.productId !== lineToRemove));
            setLineToRemove(null);
          }}
        />
      )}
      {cancelOpen && (
        <CancelReceiptDialog
          onKeep={() => setCancelOpen(false)}
          onConfirm={() => {
            resetForm();
            setCancelOpen(false);
          }}
        />
      )}
      <Notices toast={toast} error={error} onCloseError={() => setError("")} />
    </div>
  );
}
