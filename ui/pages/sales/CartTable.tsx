import { memo, useLayoutEffect, useRef, type FocusEvent, type KeyboardEvent } from "react";
import { ShoppingBasket, Trash2, TriangleAlert } from "lucide-react";
import { MoneyInput } from "../../shell/inputs/MoneyInput";
import { QuantityInput } from "../../shell/inputs/QuantityInput";
import { useRefusedFields } from "../../shell/inputs/refusals";
import { priceMax, quantityMax } from "./cart";
import { BreakableAmount } from "../common/BreakableAmount";
import { formatNumber } from "../../shell/inputs/amount";
import { textWidthStyle } from "../textWidth";
import { formatMoney } from "./format";
import { ProductPicture } from "./ProductPicture";
import type { SaleLine, ShownProduct } from "./records";

interface Props {
  lines: { line: SaleLine; product: ShownProduct }[];
  /** Lines of the order whose product is no longer for sale: not listed, but in the total. */
  unlistedCount: number;
  selectedId: number | null;
  onSelect: (productId: number) => void;
  onQuantity: (product: ShownProduct, quantity: number | "") => void;
  onPrice: (product: ShownProduct, price: number | "") => void;
  onPriceFocus: (product: ShownProduct) => void;
  onPriceBlur: (product: ShownProduct) => void;
  /** Enter or Esc in a line's field: back to the scan field. */
  onLeaveLine: () => void;
  onRemove: (productId: number) => void;
  onClear: () => void;
}

/**
 * Scrolls the cart the least that shows the whole row, below the table's
 * sticky header, then the window when the cart itself is out of sight.
 */
function bringRowIntoView(scroller: HTMLElement, row: HTMLElement) {
  const box = scroller.getBoundingClientRect();
  const head = scroller.querySelector("thead");
  const covered = head && getComputedStyle(head).display !== "none" ? head.getBoundingClientRect().height : 0;
  const top = box.top + scroller.clientTop + covered;
  const bottom = box.top + scroller.clientTop + scroller.clientHeight;
  const r = row.getBoundingClientRect();
  if (r.top < top) scroller.scrollTop -= top - r.top;
  else if (r.bottom > bottom) scroller.scrollTop += Math.min(r.bottom - bottom, r.top - top);
  const shown = row.getBoundingClientRect();
  if (shown.top < 0 || shown.bottom > window.innerHeight) row.scrollIntoView({ block: "nearest" });
}

// Drawn again only when its lines or the selection change: a key in the
// order's other fields leaves the cart alone.
export const CartTable = memo(function CartTable(props: Props) {
  const { lines, unlistedCount, selectedId, onClear } = props;
  const scroller = useRef<HTMLDivElement>(null);
  // The line the counter's keys act on is always in sight.
  useLayoutEffect(() => {
    const row = scroller.current?.querySelector<HTMLElement>("tr.is-selected");
    if (scroller.current && row) bringRowIntoView(scroller.current, row);
  }, [selectedId]);
  // A field reached by Tab shows its whole line, not only itself under the header.
  const showFocusedRow = (event: FocusEvent<HTMLDivElement>) => {
    const row = (event.target as HTMLElement).closest("tr");
    if (scroller.current && row && row.parentElement?.tagName === "TBODY") bringRowIntoView(scroller.current, row);
  };
  return (
    <section className="sales-cart" aria-label="Hàng trong đơn">
      <header className="sales-cart-heading">
        <div>
          <h2>Hàng trong đơn</h2>
          <p>{lines.length} mặt hàng · Có thể sửa số lượng và giá bán</p>
        </div>
        {lines.length + unlistedCount > 0 && (
          <button type="button" className="sales-text-button" onClick={onClear}>
            Xóa tất cả
          </button>
        )}
      </header>
      {unlistedCount > 0 && (
        <p className="sales-cart-unlisted">
          <TriangleAlert size={16} aria-hidden="true" />
          {unlistedCount} mặt hàng đã ngừng bán, bấm Xóa tất cả để bỏ
        </p>
      )}
      {lines.length === 0 ? (
        <div className="sales-cart-empty">
          <ShoppingBasket size={34} aria-hidden="true" />
          <strong>Đơn hàng đang trống</strong>
          <span>Quét mã hoặc chọn một sản phẩm ở phía trên.</span>
        </div>
      ) : (
        <div className="sales-cart-scroll" ref={scroller} onFocus={showFocusedRow}>
          <table className="sales-cart-table">
            <thead>
              <tr>
                <th>Hàng hóa</th>
                <th>Số lượng</th>
                <th>Giá bán</th>
                <th>Thành tiền</th>
                <th aria-label="Xóa dòng" />
              </tr>
            </thead>
            <tbody>
              {lines.map(({ line, product }) => (
                <CartRow
                  key={product.id}
                  line={line}
                  product={product}
                  selected={product.id === selectedId}
                  onSelect={props.onSelect}
                  onQuantity={props.onQuantity}
                  onPrice={props.onPrice}
                  onPriceFocus={props.onPriceFocus}
                  onPriceBlur={props.onPriceBlur}
                  onLeaveLine={props.onLeaveLine}
                  onRemove={props.onRemove}
                />
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
});

type RowProps = { line: SaleLine; product: ShownProduct; selected: boolean } & Pick<
  Props,
  "onSelect" | "onQuantity" | "onPrice" | "onPriceFocus" | "onPriceBlur" | "onLeaveLine" | "onRemove"
>;

// A line is drawn again only when it changed or a field's refusal did (the page's
// callbacks keep their identity): a scan into a long cart draws one row, not all of them.
const CartRow = memo(function CartRow(props: RowProps) {
  const { line, product, selected, onSelect, onQuantity, onPrice, onPriceFocus, onPriceBlur, onRemove } = props;
  const { isRefused } = useRefusedFields();
  // After the field's own keys (Esc first hides a money field's suggestion). A
  // field that shows a text it refused keeps the focus: its message says what to mend.
  const leaveOnEnterOrEscape = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    if ((event.key !== "Enter" && event.key !== "Escape") || isRefused(event.currentTarget.id)) return;
    event.preventDefault();
    if (!event.repeat) props.onLeaveLine();
  };
  // The quantity and price fields widen for a figure longer than their usual width shows (sales.css).
  return (
    <tr className={selected ? "is-selected" : undefined} aria-selected={selected} onClick={() => onSelect(product.id)}>
      <td>
        <div className="sales-cart-product">
          <ProductPicture product={product} />
          <span>
            <strong>{product.name}</strong>
            <small>
              {product.code} · Còn {product.stock} {product.unit}
            </small>
          </span>
        </div>
      </td>
      <td style={textWidthStyle("--quantity-em", formatNumber(line.quantity))}>
        <QuantityInput
          id={`sale-quantity-${product.id}`}
          aria-label={`Số lượng ${product.name}`}
          variant="compact"
          showStepper
          min={1}
          max={quantityMax(product.stock, line.unitPrice)}
          invalid={line.quantity <= 0}
          value={line.quantity <= 0 ? "" : line.quantity}
          onValueChange={(value) => onQuantity(product, value)}
          onFocus={() => onSelect(product.id)}
          onKeyDown={leaveOnEnterOrEscape}
        />
      </td>
      <td style={textWidthStyle("--price-em", formatNumber(line.unitPrice))}>
        <MoneyInput
          id={`sale-price-${product.id}`}
          aria-label={`Giá bán ${product.name}`}
          variant="compact"
          showThousandsAction={false}
          min={1}
          max={priceMax(line.quantity)}
          invalid={line.unitPrice <= 0}
          value={line.unitPrice <= 0 ? "" : line.unitPrice}
          onValueChange={(value) => onPrice(product, value)}
          onFocus={() => {
            onSelect(product.id);
            onPriceFocus(product);
          }}
          onBlur={() => onPriceBlur(product)}
          onKeyDown={leaveOnEnterOrEscape}
        />
      </td>
      <td className="sales-cart-amount">
        {isRefused(`sale-quantity-${product.id}`) || isRefused(`sale-price-${product.id}`)
          ? "—"
          : <BreakableAmount text={formatMoney(line.quantity * line.unitPrice)} />}
      </td>
      <td>
        <button
          type="button"
          className="sales-icon-button"
          aria-label={`Xóa ${product.name}`}
          title="Xóa dòng"
          onClick={(event) => {
            event.stopPropagation();
            onRemove(product.id);
          }}
        >
          <Trash2 size={15} />
        </button>
      </td>
    </tr>
  );
});
