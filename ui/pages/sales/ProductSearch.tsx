import { forwardRef, memo, useEffect, useImperativeHandle, useMemo, useRef, useState, type ForwardedRef, type FormEvent } from "react";
import { flushSync } from "react-dom";
import { PackagePlus, Plus, ScanLine } from "lucide-react";
import { useListboxNavigation } from "../../shell/navigation/useListboxNavigation";
import { useAfterFrame } from "../../shell/useAfterFrame";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { formatMoney } from "./format";
import { ProductPicture } from "./ProductPicture";
import type { ShownProduct } from "./records";
import { createProductSearch, moreResultsText, type SearchIndex } from "./search";
import { AFTER_CLEAR_MS, AFTER_CLEAR_PAUSE_MS, RESULTS_PAUSE_MS } from "./timing";

interface Props {
  searchIndex: SearchIndex<ShownProduct>;
  onAdd: (product: ShownProduct) => void;
  /** Enter without an active result, with the field's text. */
  onSubmit: (text: string) => void;
  onQuickAdd: () => void;
}

/** What the page does to the field from outside: empty it after a product was added or a sale completed. */
export interface ProductSearchHandle {
  clear: () => void;
}

export const SEARCH_FIELD_ID = "sales-product-search";

function SearchForm({ searchIndex, onAdd, onSubmit, onQuickAdd }: Props, ref: ForwardedRef<ProductSearchHandle>) {
  const form = useRef<HTMLFormElement>(null);
  const field = useRef<HTMLInputElement>(null);
  // The field keeps its own text (no state): a key changes no state unless it
  // opens the list, so it draws nothing but the field.
  const [open, setOpen] = useState(false);
  // The text the results are for: the field's text as of the last pause.
  const [searched, setSearched] = useState("");
  const pause = useRef<ReturnType<typeof setTimeout> | null>(null);
  const pauseAfterFrame = useAfterFrame();
  const clearedAt = useRef(-Infinity);
  const search = useMemo(() => createProductSearch(searchIndex), [searchIndex]);
  const result = useMemo(() => search(searched), [search, searched]);
  const shownOpen = open && searched.trim() !== "";
  const selectable = result.shown.filter((p) => p.stock > 0).map((p) => p.id);
  const listbox = useListboxNavigation({
    enabled: shownOpen,
    itemIds: selectable,
    onActivate: (id) => {
      const product = result.shown.find((p) => p.id === id);
      if (product) onAdd(product);
    },
    onEscape: () => setOpen(false),
    optionIdPrefix: "sales-product-option",
  });

  const cancelPause = () => {
    pauseAfterFrame.cancel();
    if (pause.current !== null) clearTimeout(pause.current);
    pause.current = null;
  };
  // The queue cancels itself when the field goes.
  useEffect(
    () => () => {
      if (pause.current !== null) clearTimeout(pause.current);
    },
    [],
  );

  useImperativeHandle(ref, () => ({
    clear() {
      cancelPause();
      // Replacing the text of the focused field makes this web view repaint
      // the whole window (tens of ms); the text of a field without the focus
      // only repaints the field. So the focus steps out while it is emptied.
      const input = field.current;
      const focused = input !== null && input === document.activeElement;
      if (focused) input.blur();
      if (input) input.value = "";
      clearedAt.current = performance.now();
      flushSync(() => {
        setSearched("");
        setOpen(false);
        listbox.reset();
      });
      if (focused) input.focus();
    },
  }));

  // A mouse press outside the form closes the list.
  useEffect(() => {
    if (!shownOpen) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!form.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", onPointerDown);
    return () => document.removeEventListener("pointerdown", onPointerDown);
  }, [shownOpen]);

  function submit(event: FormEvent) {
    event.preventDefault();
    onSubmit(field.current?.value ?? "");
  }

  const more = moreResultsText(result.total);
  // A key changes the text, not what the results are for: the list is the
  // same element until the results or the pointed option change, so a key
  // draws the field alone.
  const { activeId: pointed, getOptionProps } = listbox;
  const quickAdd = useMemo(
    () => (
      <button type="button" className="sales-secondary-button sales-quick-add" aria-label="Thêm nhanh" title="Thêm nhanh" onClick={onQuickAdd}>
        <PackagePlus size={16} aria-hidden="true" /> <span className="sales-quick-text">Thêm nhanh</span>
      </button>
    ),
    [onQuickAdd],
  );
  const results = useMemo(
    () =>
      shownOpen && (
            <div className="sales-results">
              <div className="sales-results-heading">
                <strong>Kết quả tìm hàng</strong>
                <span>{result.total} sản phẩm</span>
              </div>
              {result.total === 0 ? (
                <div className="sales-results-empty">
                  <p>Không tìm thấy hàng hóa phù hợp.</p>
                  <button type="button" className="sales-secondary-button" onClick={onQuickAdd}>
                    <PackagePlus size={16} aria-hidden="true" /> Thêm nhanh hàng mới
                  </button>
                </div>
              ) : (
                <ul id="sales-product-results" role="listbox" aria-label="Kết quả tìm hàng">
                  {result.shown.map((product) => {
                    const empty = product.stock <= 0;
                    const option = getOptionProps(product.id, { disabled: empty, className: "sales-result" });
                    return (
                      <li key={product.id} {...option}>
                        <ProductPicture product={product} />
                        <span className="sales-result-name">
                          <strong>{product.name}</strong>
                          <small>
                            {product.code}
                            <br />
                            {product.barcode || "Không có mã vạch"}
                          </small>
                        </span>
                        <span className={empty ? "sales-result-stock is-empty" : "sales-result-stock"}>
                          {empty ? "Hết hàng" : `${product.stock} ${product.unit}`}
                        </span>
                        <span className="sales-result-price">{formatMoney(product.salePrice)}</span>
                        <button
                          type="button"
                          className="sales-result-add"
                          disabled={empty}
                          tabIndex={-1}
                          onMouseDown={(event) => event.preventDefault()}
                          onClick={() => onAdd(product)}
                        >
                          <Plus size={14} aria-hidden="true" /> Thêm
                        </button>
                      </li>
                    );
                  })}
                </ul>
              )}
              {more && <p className="sales-results-more">{more}</p>}
            </div>
      ),
    // getOptionProps is new each render but reads only the pointed option.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [shownOpen, result, more, pointed, onAdd, onQuickAdd],
  );
  return (
    <form ref={form} className="sales-search" onSubmit={submit} {...listbox.scopeProps}>
      <div className="sales-search-row">
        <label className="sales-search-field">
          <ScanLine size={18} aria-hidden="true" />
          <input
            ref={field}
            id={SEARCH_FIELD_ID}
            type="text"
            autoComplete="off"
            autoFocus
            placeholder="Nhập tên, mã hàng hoặc quét mã vạch"
            aria-label="Nhập tên, mã hàng hoặc quét mã vạch"
            role="combobox"
            aria-expanded={shownOpen}
            aria-controls="sales-product-results"
            defaultValue=""
            onChange={(event) => {
              const text = event.target.value;
              if (pointed !== null) listbox.reset();
              if (open !== (text.trim() !== "")) setOpen(!open);
              cancelPause();
              const startPause = (ms: number) => {
                pause.current = setTimeout(() => {
                  pause.current = null;
                  setSearched(text);
                }, ms);
              };
              if (performance.now() - clearedAt.current < AFTER_CLEAR_MS) pauseAfterFrame.schedule(() => startPause(AFTER_CLEAR_PAUSE_MS));
              else startPause(RESULTS_PAUSE_MS);
            }}
            onFocus={(event) => setOpen(event.target.value.trim() !== "")}
            aria-activedescendant={listbox.inputProps["aria-activedescendant"]}
            onKeyDown={(event) => {
              // A held-down Enter adds nothing more.
              if (event.key === "Enter" && event.repeat) {
                event.preventDefault();
                return;
              }
              listbox.inputProps.onKeyDown(event);
            }}
          />
          <ShortcutKey shortcut="F2" />
        </label>
        {quickAdd}
      </div>
      {results}
    </form>
  );
}

// The search holds its own text, so a key stroke draws the search and not the
// whole counter (memo: the page passes the same index and callbacks).
export const ProductSearch = memo(forwardRef(SearchForm));
