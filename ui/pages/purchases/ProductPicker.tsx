// The search field of the create view and its hits. The field holds its own
// text (in the field itself, so a key renders nothing, not even the picker);
// the page hears of it for when the view comes back. The hits follow the
// text in the task after the key's frame: the key's frame draws its text
// alone (the search and the hits' rows were half of a key's time,
// docs/decisions/0017); keys that come before that task (a scanner's
// digits) are searched once, at the last.
import { memo, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { flushSync } from "react-dom";
import { PackagePlus, Plus, Search } from "lucide-react";
import type { PurchaseProduct } from "../../shell/records";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { useAfterFrame } from "../../shell/useAfterFrame";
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
  // The field's text lives in the field itself: a key renders nothing in
  // its own task (a render of the picker was about 1 ms of a key's 4).
  const field = useRef<HTMLInputElement>(null);
  const [hitsText, setHitsText] = useState(props.initialText);
  const hitsAfterFrame = useAfterFrame();
  const emptiedSeen = useRef(props.emptiedBy);
  useLayoutEffect(() => {
    if (emptiedSeen.current === props.emptiedBy) return;
    emptiedSeen.current = props.emptiedBy;
    hitsAfterFrame.cancel();
    if (field.current) field.current.value = "";
    setHitsText("");
  }, [props.emptiedBy, hitsAfterFrame]);
  function onTextChange(text: string) {
    onSearchChange(text);
    hitsAfterFrame.cancel();
    // An emptied field hides its hits at once.
    if (text === "") {
      setHitsText("");
      return;
    }
    // Drawn in that very task, not one more later.
    hitsAfterFrame.schedule(() => flushSync(() => setHitsText(field.current?.value ?? text)));
  }
  const hits = useMemo(() => (hitsText === "" ? null : findHits(hitsText).shown), [findHits, hitsText]);
  const { onAdd } = props;
  // One element while a key changes only the text.
  const hitList = useMemo(() => hits !== null && (
    <ul className="purchase-hits" aria-label="Kết quả tìm hàng">
      {hits.length === 0 && <li className="purchase-hits-empty">Không tìm thấy hàng hóa phù hợp.</li>}
      {hits.map((product) => (
        <li key={product.id}>
          <button type="button" className="purchase-hit" onClick={() => onAdd(product)}>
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
  ), [hits, onAdd]);
  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key !== "Enter" || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    event.preventDefault();
    if (!event.repeat) props.onEnter(event.currentTarget.value);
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
          ref={field}
          defaultValue={props.initialText}
          onChange={(event) => onTextChange(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <ShortcutKey shortcut="Enter" />
      </label>
      {hitList}
    </section>
  );
});
