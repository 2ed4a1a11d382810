// The search field of the create view and its hits. The field holds its own
// text, so a key draws the picker alone, not the page with its lines and
// receipt; the hits follow the text as soon as the page is free.
import { memo, useDeferredValue, useMemo, useState, type KeyboardEvent } from "react";
import { PackagePlus, Plus, Search } from "lucide-react";
import type { PurchaseProduct } from "../../shell/records";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { formatNumber } from "../../shell/inputs/amount";
import { formatPurchaseMoney } from "./format";
import { ProductPicture } from "./ProductPicture";

interface Props {
  /** The text the field opens with (it kept its text while the view was away). */
  initialText: string;
  /** A change of it empties the field (a product was added, the form was reset). */
  emptiedBy: number;
  findHits: (text: string) => { shown: readonly PurchaseProduct[] };
  onSearchChange: (text: string) => void;
  /** Enter in the field, with its text. */
  onEnter: (text: string) => void;
  onAdd: (product: PurchaseProduct) => void;
  onOpenProducts: () => void;
}

export const ProductPicker = memo(function ProductPicker(props: Props) {
  const { findHits, onSearchChange } = props;
  const [searchText, setSearchText] = useState(props.initialText);
  const [emptied, setEmptied] = useState(props.emptiedBy);
  if (emptied !== props.emptiedBy) {
    setEmptied(props.emptiedBy);
    setSearchText("");
  }
  const deferredSearch = useDeferredValue(searchText);
  const hits = useMemo(() => (deferredSearch === "" ? null : findHits(deferredSearch).shown), [findHits, deferredSearch]);
  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key !== "Enter" || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    event.preventDefault();
    if (!event.repeat) props.onEnter(searchText);
  }
  return (
    <section className="page-panel purchase-picker" aria-labelledby="purchase-picker-title">
      <div className="page-panel-head">
        <h2 id="purchase-picker-title">Chọn hàng hóa</h2>
        <button type="button" className="page-button" onClick={props.onOpenProducts}>
          <PackagePlus size={16} aria-hidden="true" />
          Thêm hàng hóa mới
        </button>
      </div>
      <label className="page-search purchase-search">
        <Search size={18} aria-hidden="true" />
        <input
          id="purchase-product-search"
          type="text"
          autoComplete="off"
          spellCheck={false}
          placeholder="Quét mã vạch hoặc tìm tên, mã hàng..."
          aria-label="Quét mã vạch hoặc tìm tên, mã hàng"
          value={searchText}
          onChange={(event) => {
            setSearchText(event.target.value);
            onSearchChange(event.target.value);
          }}
          onKeyDown={onKeyDown}
        />
        <ShortcutKey shortcut="Enter" />
      </label>
      {hits !== null && (
        <ul className="purchase-hits" aria-label="Kết quả tìm hàng">
          {hits.length === 0 && <li className="purchase-hits-empty">Không tìm thấy hàng hóa phù hợp.</li>}
          {hits.map((product) => (
            <li key={product.id}>
              <button type="button" className="purchase-hit" onClick={() => props.onAdd(product)}>
                <ProductPicture product={product} />
                <span className="purchase-hit-text">
                  <strong>{product.name}</strong>
                  <small>
                    {product.code} · Tồn {formatNumber(product.stock)} {product.unit}
                    {product.status === "inactive" ? " · Ngừng bán" : ""}
                  </small>
                </span>
                <span className={product.latestCost > 0 ? "purchase-hit-cost" : "purchase-hit-cost missing"}>
                  {product.latestCost > 0 ? formatPurchaseMoney(product.latestCost) : "Chưa có giá nhập"}
                </span>
                <Plus size={18} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
});
