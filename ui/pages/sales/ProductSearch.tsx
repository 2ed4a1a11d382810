import { useEffect, useRef, type FormEvent } from "react";
import { PackagePlus, Plus, ScanLine } from "lucide-react";
import { useListboxNavigation } from "../../shell/navigation/useListboxNavigation";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { formatMoney } from "./format";
import { ProductPicture } from "./ProductPicture";
import type { ShownProduct } from "./records";
import { moreResultsText, type SearchResult } from "./search";

interface Props {
  query: string;
  open: boolean;
  result: SearchResult<ShownProduct>;
  onQueryChange: (text: string) => void;
  onOpenChange: (open: boolean) => void;
  onAdd: (product: ShownProduct) => void;
  onSubmit: () => void;
  onQuickAdd: () => void;
}

export const SEARCH_FIELD_ID = "sales-product-search";

export function ProductSearch({ query, open, result, onQueryChange, onOpenChange, onAdd, onSubmit, onQuickAdd }: Props) {
  const form = useRef<HTMLFormElement>(null);
  const shownOpen = open && query.trim() !== "";
  const selectable = result.shown.filter((p) => p.stock > 0).map((p) => p.id);
  const listbox = useListboxNavigation({
    enabled: shownOpen,
    itemIds: selectable,
    onActivate: (id) => {
      const product = result.shown.find((p) => p.id === id);
      if (product) onAdd(product);
    },
    onEscape: () => onOpenChange(false),
    optionIdPrefix: "sales-product-option",
  });

  // A mouse press outside the form closes the list.
  useEffect(() => {
    if (!shownOpen) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!form.current?.contains(event.target as Node)) onOpenChange(false);
    };
    document.addEventListener("pointerdown", onPointerDown);
    return () => document.removeEventListener("pointerdown", onPointerDown);
  }, [shownOpen, onOpenChange]);

  function submit(event: FormEvent) {
    event.preventDefault();
    onSubmit();
  }

  const more = moreResultsText(result.total);
  return (
    <form ref={form} className="sales-search" onSubmit={submit} {...listbox.scopeProps}>
      <div className="sales-search-row">
        <label className="sales-search-field">
          <ScanLine size={18} aria-hidden="true" />
          <input
            id={SEARCH_FIELD_ID}
            type="text"
            autoComplete="off"
            autoFocus
            placeholder="Nhập tên, mã hàng hoặc quét mã vạch"
            aria-label="Nhập tên, mã hàng hoặc quét mã vạch"
            role="combobox"
            aria-expanded={shownOpen}
            aria-controls="sales-product-results"
            value={query}
            onChange={(event) => {
              listbox.reset();
              onQueryChange(event.target.value);
              onOpenChange(event.target.value.trim() !== "");
            }}
            onFocus={() => onOpenChange(query.trim() !== "")}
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
        <button type="button" className="sales-secondary-button sales-quick-add" aria-label="Thêm nhanh" title="Thêm nhanh" onClick={onQuickAdd}>
          <PackagePlus size={16} aria-hidden="true" /> <span className="sales-quick-text">Thêm nhanh</span>
        </button>
      </div>
      {shownOpen && (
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
                const option = listbox.getOptionProps(product.id, { disabled: empty, className: "sales-result" });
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
      )}
    </form>
  );
}
