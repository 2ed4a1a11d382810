// The Products page: the state of its three views ("list", "create",
// "edit"), filters, page, selection, active card, dialogs, saving, and its
// shortcuts. ProductList, ProductCard, ProductForm and the dialogs only draw
// and report; commands.ts wraps the catalogue commands, useCatalogue.ts reads
// the list and the units at mount.
//
// Pure rules with their Vitest tables: catalogue.ts (stock states, keyword
// and filters, paging, summary, which product Enter, F4, F6 and Delete act
// on), productCode.ts (the code preview), productForm.ts (form state,
// conversion prices that follow the main price, pictures and cover, the
// form's checks, the inputs sent), stockAdjustment.ts.
//
// Pictures are never read all at once: the shell's picture cache
// (ui/shell/pictures/) fetches with product_image_read only what a card on
// screen or the form shows, three at a time, keeps about 40 addresses keyed
// by picture id and releases an address when it leaves the cache (never one
// on screen); a card asks only after staying on screen 120 ms, and a failed
// fetch shows the placeholder. One cache per visit, emptied when the page
// leaves. New files in the form use their own addresses, released when they
// are dropped, saved or the form closes.
//
// Ctrl+P prints the page as shown, on A4, without the sidebar and notices.
// Figures: bench/products_page.sh (5,000 products of one picture each).
import { startTransition, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { errorMessageOf } from "../../shell/invoke";
import type { NumericValue } from "../../shell/inputs/amount";
import { useArrowNavigation } from "../../shell/navigation/useArrowNavigation";
import { useShortcuts } from "../../shell/shortcuts/ShortcutProvider";
import type { Product } from "../../shell/records";
import {
  clampPage,
  filterProducts,
  keyTarget,
  pageCount,
  pageOf,
  searchText,
  stopTarget,
  summarize,
  type SaleFilter,
  type StockFilter,
} from "./catalogue";
import { adjustStock, createProduct, createUnit, listUnits, setProductsStatus, updateProduct } from "./commands";
import { PictureProvider } from "../../shell/pictures/pictures";
import { hasTooManyPixels, shownPicture, tooManyPixelsMessage } from "../../shell/pictures/pictureSize";
import { printPage } from "../../shell/print/printPage";
import { ProductForm, type UnitDialogState } from "./ProductForm";
import { ProductList } from "./ProductList";
import { shownCode } from "./productCode";
import {
  checkForm,
  createInput,
  emptyForm,
  formFromProduct,
  formMessages,
  imageUpload,
  newFiles,
  newPictureUrls,
  refuseChosenFiles,
  removePicture,
  updateInput,
  type ProductFormState,
} from "./productForm";
import { StockDialog } from "./StockDialog";
import { StopSellingDialog } from "./StopSellingDialog";
import { stockAdjustment } from "./stockAdjustment";
import { typedText } from "./typedText";
import { useAfterFrame } from "../../shell/useAfterFrame";
import { useCatalogue } from "./useCatalogue";
import "./products.css";
import { Notices, TOAST_MS, useToast } from "../../shell/dialog/Notices";
import { useBusyGuard } from "../../shell/useBusyGuard";
import { refuseSubmit } from "../../shell/inputs/refusals";

type View = "list" | "create" | "edit";

interface StockDialogState {
  productId: number;
  counted: NumericValue;
  reason: string;
}

const LIST_SECTION = "Hàng hóa";
const FORM_SECTION = "Biểu mẫu hàng hóa";

export function ProductsPage() {
  return (
    <PictureProvider>
      <ProductsScreen />
    </PictureProvider>
  );
}

function ProductsScreen() {
  const [error, setError] = useState("");
  const { products, units, setUnits, loading, reload } = useCatalogue(setError);
  const [view, setView] = useState<View>("list");
  const [editingId, setEditingId] = useState<number | null>(null);
  const [form, setForm] = useState<ProductFormState>(emptyForm);
  const [typed] = useState(() => typedText());
  // What the cards are filtered by: the field's text (`typed`), a frame after
  // the key (a render of the cards and their repaint cost tens of ms; the
  // field answers each key at once). The list says it is busy meanwhile.
  const [filterKeyword, setFilterKeyword] = useState("");
  const [stockFilter, setStockFilter] = useState<StockFilter>("all");
  const [saleFilter, setSaleFilter] = useState<SaleFilter>("all");
  const [page, setPage] = useState(1);
  const [selection, setSelection] = useState<ReadonlySet<number>>(new Set());
  const [activeId, setActiveId] = useState<number | null>(null);
  const [unitDialog, setUnitDialog] = useState<UnitDialogState>({ open: false, text: "" });
  const [stockDialog, setStockDialog] = useState<StockDialogState | null>(null);
  const [stopOpen, setStopOpen] = useState(false);
  const [toast, setToast] = useToast(TOAST_MS.products);
  const { busy: saving, begin, end } = useBusyGuard();

  const dialogOpen = unitDialog.open || stockDialog !== null || stopOpen;
  const inList = view === "list";

  // Each product's lower-case text, made once per list instead of once per key press.
  const texts = useMemo(() => new Map(products.map((p) => [p.id, searchText(p)])), [products]);
  const filtered = useMemo(
    () => filterProducts(products, { keyword: filterKeyword, stock: stockFilter, sale: saleFilter }, (p) => texts.get(p.id) ?? ""),
    [products, texts, filterKeyword, stockFilter, saleFilter],
  );
  const summary = useMemo(() => summarize(products), [products]);
  const codes = useMemo(() => new Set(products.map((p) => p.code)), [products]);
  const pages = pageCount(filtered.length);
  const shownPage = clampPage(page, filtered.length);
  const shown = useMemo(() => pageOf(filtered, shownPage), [filtered, shownPage]);
  const shownIds = useMemo(() => shown.map((p) => p.id), [shown]);
  const byId = useCallback((id: number) => products.find((p) => p.id === id), [products]);

  // New files' addresses still held when the page leaves are released with it.
  const formImages = useRef(form.images);
  formImages.current = form.images;
  useEffect(() => () => newPictureUrls(formImages.current).forEach((url) => URL.revokeObjectURL(url)), []);

  const focusSearch = () => document.getElementById("product-keyword")?.focus();

  const openEdit = useCallback(
    (id: number) => {
      const product = byId(id);
      if (!product) return;
      setActiveId(id);
      setEditingId(id);
      setForm(formFromProduct(product));
      setError("");
      setView("edit");
    },
    [byId],
  );

  const navigation = useArrowNavigation<number>({
    itemIds: shownIds,
    activeId,
    onActiveChange: setActiveId,
    onActivate: openEdit,
    orientation: "vertical",
    extraLocalShortcuts: ["Space"],
    focusFallback: focusSearch,
    disabled: loading || !inList || dialogOpen,
  });
  const { requestFocusRestore } = navigation;

  const toggle = useCallback((id: number) => {
    setSelection((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }, []);

  function openCreate() {
    setEditingId(null);
    setForm(emptyForm());
    setError("");
    setView("create");
  }

  function leaveForm() {
    newPictureUrls(form.images).forEach((url) => URL.revokeObjectURL(url));
    setView("list");
    setEditingId(null);
    setForm(emptyForm());
    setError("");
    requestFocusRestore();
  }

  function openStock(id: number) {
    const product = byId(id);
    if (!product) return;
    setActiveId(id);
    setError("");
    setStockDialog({ productId: id, counted: product.stock, reason: "" });
  }

  function closeStock() {
    setStockDialog(null);
    requestFocusRestore();
  }

  function closeStop() {
    setStopOpen(false);
    requestFocusRestore();
  }

  async function saveStock() {
    if (!stockDialog || saving) return;
    const product = byId(stockDialog.productId);
    if (!product) return;
    const refused = refuseSubmit(".stock-dialog");
    if (refused) {
      setError(refused);
      return;
    }
    const checked = stockAdjustment(product.id, stockDialog.counted === "" ? 0 : stockDialog.counted, stockDialog.reason);
    if ("error" in checked) {
      setError(checked.error);
      return;
    }
    if (!begin()) return;
    try {
      await adjustStock(checked.input);
      await reload();
      setStockDialog(null);
      requestFocusRestore();
      setError("");
      setToast(`Đã cập nhật tồn kho ${product.name}.`);
    } catch (failure) {
      setError(errorMessageOf(failure));
    } finally {
      end();
    }
  }

  function askStop(target: Product | undefined) {
    if (!target) return;
    setSelection(new Set([target.id]));
    setStopOpen(true);
  }

  async function confirmStop() {
    if (saving) return;
    const ids = [...selection];
    if (!begin()) return;
    try {
      await setProductsStatus({ productIds: ids, status: "inactive" });
      await reload();
      setToast(`Đã ngừng bán ${ids.length} sản phẩm.`);
      setSelection(new Set());
      setStopOpen(false);
      requestFocusRestore();
    } catch (failure) {
      setError(errorMessageOf(failure));
    } finally {
      end();
    }
  }

  async function addFiles(files: File[]) {
    const refusal = refuseChosenFiles(form.images.length, files);
    if (refusal) {
      setError(refusal);
      return;
    }
    // Each file's header is read before any preview: a picture above the
    // pixel limit is refused and never decoded; a large one is previewed
    // drawn smaller.
    const chosen: { kind: "new"; file: File; url: string }[] = [];
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const tooLarge = hasTooManyPixels(bytes);
      const shown = tooLarge ? null : await shownPicture(bytes, file.type);
      if (tooLarge || !shown) {
        for (const made of chosen) URL.revokeObjectURL(made.url);
        setError(tooLarge ? tooManyPixelsMessage(tooLarge, false) : formMessages.pictureRefused);
        return;
      }
      chosen.push({ kind: "new", file, url: URL.createObjectURL(shown) });
    }
    setForm((current) => ({ ...current, images: [...current.images, ...chosen] }));
    setError("");
  }

  function dropPicture(index: number) {
    const picture = form.images[index];
    if (picture?.kind === "new") URL.revokeObjectURL(picture.url);
    setForm(removePicture(form, index));
  }

  async function saveForm() {
    if (saving) return;
    const refusal = refuseSubmit(".product-form") ?? checkForm(form);
    if (refusal) {
      setError(refusal);
      return;
    }
    if (!begin()) return;
    setError("");
    try {
      const uploads = await Promise.all(newFiles(form.images).map(imageUpload));
      if (view === "edit" && editingId !== null) {
        await updateProduct(updateInput(editingId, form, uploads));
        setToast("Đã lưu thay đổi hàng hóa.");
      } else {
        await createProduct(createInput(form, uploads));
        setToast(`Đã thêm ${form.name.trim()}.`);
      }
      newPictureUrls(form.images).forEach((url) => URL.revokeObjectURL(url));
      await reload();
      setView("list");
      setEditingId(null);
      setForm(emptyForm());
      requestFocusRestore();
    } catch (failure) {
      setError(errorMessageOf(failure));
    } finally {
      end();
    }
  }

  async function submitUnit() {
    const name = unitDialog.text.trim();
    if (name === "" || saving) return;
    if (!begin()) return;
    try {
      const stored = await createUnit(name);
      const names = await listUnits();
      setUnits(names);
      setForm((current) => ({ ...current, unit: stored }));
      setUnitDialog({ open: false, text: "" });
      setError("");
    } catch (failure) {
      setError(errorMessageOf(failure));
    } finally {
      end();
    }
  }

  function pressEscape() {
    if (saving) return;
    if (unitDialog.open) setUnitDialog({ open: false, text: "" });
    else if (stockDialog) closeStock();
    else if (stopOpen) closeStop();
    else if (!inList) leaveForm();
  }

  const resetPage = () => setPage(1);

  // The cards follow a key only after the frame that draws it: a render of
  // them begun before that frame held the key's echo up. Only the last key's
  // text is applied; settling the filter or clearing it drops what waits.
  const follow = useAfterFrame();
  const followKeyword = (text: string) =>
    follow.schedule(() =>
      startTransition(() => {
        setFilterKeyword(text);
        resetPage();
      }),
    );
  const listReady = inList && !dialogOpen;
  const target = listReady ? keyTarget(products, shown, activeId, selection) : undefined;
  const fromGrid = (event: KeyboardEvent) =>
    event.target instanceof Element && event.target.closest("#product-card-grid") !== null;
  const activeShown = activeId !== null && shownIds.includes(activeId);
  // Enter on a focused button presses that button.
  const notOnControl = (event: KeyboardEvent) =>
    !(event.target instanceof Element && event.target.closest("button, a, summary") !== null);

  useShortcuts([
    { id: "products-search", keys: "F2", label: "Tìm hoặc quét hàng", section: LIST_SECTION, enabled: listReady, handler: focusSearch },
    { id: "products-new", keys: "Ctrl+N", label: "Thêm hàng hóa", section: LIST_SECTION, enabled: listReady, allowInEditable: true, handler: openCreate },
    { id: "products-open", keys: "Enter", label: "Xem hàng đang chọn", section: LIST_SECTION, enabled: target !== undefined, when: notOnControl, handler: () => target && openEdit(target.id) },
    { id: "products-edit", keys: "F4", label: "Sửa hàng đang chọn", section: LIST_SECTION, enabled: target !== undefined, handler: () => target && openEdit(target.id) },
    { id: "products-stock", keys: "F6", label: "Cập nhật tồn kho", section: LIST_SECTION, enabled: target !== undefined, handler: () => target && openStock(target.id) },
    {
      id: "products-low",
      keys: "F7",
      label: "Xem hàng sắp hết",
      section: LIST_SECTION,
      enabled: listReady,
      handler: () => {
        setStockFilter("low");
        resetPage();
      },
    },
    { id: "products-print", keys: "Ctrl+P", label: "In tem / danh sách", section: LIST_SECTION, enabled: listReady, allowInEditable: true, handler: () => void printPage({ paper: "a4-portrait" }).catch((failure) => setError(errorMessageOf(failure))) },
    {
      id: "products-stop",
      keys: "Delete",
      label: "Ngừng bán sản phẩm đã chọn (có xác nhận)",
      section: LIST_SECTION,
      enabled: listReady && (activeShown || selection.size > 0),
      showWhenDisabled: inList,
      when: (event) => selection.size > 0 || fromGrid(event),
      handler: (event) => askStop(stopTarget(products, shown, activeId, selection, fromGrid(event))),
    },
    {
      id: "products-save",
      keys: ["Ctrl+S", "Ctrl+Enter"],
      label: "Lưu hàng hóa",
      section: FORM_SECTION,
      enabled: !inList && !dialogOpen && !saving,
      allowInEditable: true,
      handler: saveForm,
    },
    {
      id: "products-close",
      keys: "Esc",
      label: "Hủy / quay lại",
      section: inList ? LIST_SECTION : FORM_SECTION,
      enabled: dialogOpen || !inList,
      allowInEditable: true,
      allowInDialog: true,
      priority: 150,
      handler: pressEscape,
    },
  ]);

  const stockProduct = stockDialog ? byId(stockDialog.productId) : undefined;

  return (
    <div className="products-page" data-view={view}>
      {inList ? (
        <ProductList
          loading={loading}
          error={error}
          typed={typed}
          filterKeyword={filterKeyword}
          stockFilter={stockFilter}
          saleFilter={saleFilter}
          summary={summary}
          filteredCount={filtered.length}
          shown={shown}
          page={shownPage}
          pages={pages}
          selection={selection}
          regionProps={navigation.regionProps}
          getItemProps={navigation.getItemProps}
          onKeywordChange={(text) => {
            typed.set(text);
            followKeyword(text);
          }}
          onKeywordSettle={() => {
            follow.cancel();
            const text = typed.get();
            // The page goes back to the first with the cards, else a key that acts on them meets the old page.
            flushSync(() => {
              if (filterKeyword !== text) resetPage();
              setFilterKeyword(text);
            });
          }}
          onStockFilterChange={(filter) => {
            setStockFilter(filter);
            resetPage();
          }}
          onSaleFilterChange={(filter) => {
            setSaleFilter(filter);
            resetPage();
          }}
          onClearFilters={() => {
            follow.cancel();
            typed.set("");
            setFilterKeyword("");
            setStockFilter("all");
            setSaleFilter("all");
            resetPage();
          }}
          onPage={(next) => setPage(clampPage(next, filtered.length))}
          onCreate={openCreate}
          onToggle={toggle}
          onClearSelection={() => setSelection(new Set())}
          onStopSelected={() => setStopOpen(true)}
          onEdit={openEdit}
          onStock={openStock}
        />
      ) : (
        <ProductForm
          view={view}
          form={form}
          code={shownCode(view, form.name, editingId !== null ? (byId(editingId)?.code ?? "") : "", codes)}
          units={units}
          error={error}
          saving={saving}
          unitDialog={unitDialog}
          onBack={leaveForm}
          onSave={saveForm}
          onChange={setForm}
          onAddFiles={(files) => void addFiles(files)}
          onRemovePicture={dropPicture}
          onOpenUnitDialog={() => setUnitDialog({ open: true, text: "" })}
          onUnitDialogText={(text) => setUnitDialog({ open: true, text })}
          onUnitDialogSubmit={submitUnit}
          onUnitDialogClose={() => setUnitDialog({ open: false, text: "" })}
        />
      )}
      {stockDialog && stockProduct && (
        <StockDialog
          product={stockProduct}
          counted={stockDialog.counted}
          reason={stockDialog.reason}
          error={error}
          saving={saving}
          onCountedChange={(counted) => setStockDialog({ ...stockDialog, counted })}
          onReasonChange={(reason) => setStockDialog({ ...stockDialog, reason })}
          onSave={saveStock}
          onClose={closeStock}
        />
      )}
      {stopOpen && <StopSellingDialog count={selection.size} saving={saving} onConfirm={confirmStop} onClose={closeStop} />}
      {/* The list's toast; errors stand in the list, the form or the dialog they belong to. */}
      {inList && <Notices toast={toast} error="" onCloseError={() => setError("")} />}
    </div>
  );
}
