import type { useArrowNavigation } from "../../shell/navigation/useArrowNavigation";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import type { Product } from "../../shell/records";
import { formatMoney, productStockState, vietnameseLower } from "./catalogue";
import { formatNumber } from "../../shell/inputs/amount";
import { ProductPicture } from "./ProductPicture";

interface Props {
  product: Product;
  ticked: boolean;
  /** The roving-focus properties of the list navigation. */
  itemProps: ReturnType<ReturnType<typeof useArrowNavigation<number>>["getItemProps"]>;
  onToggle: (id: number) => void;
  onEdit: (id: number) => void;
  onStock: (id: number) => void;
}

function stockNote(product: Product): string {
  switch (productStockState(product)) {
    case "out":
      return "Đã hết hàng";
    case "low":
      return `Sắp hết · Cảnh báo ${formatNumber(product.lowStock)}`;
    default:
      return "Tồn kho ổn định";
  }
}

export function ProductCard({ product, ticked, itemProps, onToggle, onEdit, onStock }: Props) {
  const inactive = product.status === "inactive";
  const state = productStockState(product);
  const cover = product.images[product.coverImage]?.id;
  return (
    <article
      {...itemProps}
      className={[itemProps.className, "product-card", ticked ? "is-ticked" : "", inactive ? "is-inactive" : ""].filter(Boolean).join(" ")}
      aria-label={`${product.name}, ${product.code}, tồn ${product.stock} ${product.unit}`}
      data-product-id={product.id}
      data-ticked={ticked ? "true" : undefined}
      onKeyDown={(event) => {
        if (event.key === " " && event.target === event.currentTarget && !event.repeat && !event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey) {
          event.preventDefault();
          onToggle(product.id);
          return;
        }
        itemProps.onKeyDown?.(event);
      }}
    >
      <div className="product-card__top">
        <label className="product-card__tick">
          <input type="checkbox" tabIndex={-1} checked={ticked} onChange={() => onToggle(product.id)} aria-label="Chọn sản phẩm" />
        </label>
        <span className={`product-badge ${inactive ? "product-badge--inactive" : "product-badge--active"}`}>
          {inactive ? "Ngừng bán" : "Đang bán"}
        </span>
      </div>
      <ProductPicture className="product-card__picture" imageId={cover} placeholder={product.emoji} alt={product.name} />
      <div className="product-card__title">
        <strong title={product.name}>{product.name}</strong>
        <span>{product.code}</span>
      </div>
      <span className="product-card__barcode">{product.barcode === "" ? "Chưa có mã vạch" : product.barcode}</span>
      <dl className="product-card__prices">
        <div>
          <dt>Giá bán</dt>
          <dd>{formatMoney(product.salePrice)}</dd>
        </div>
        <div>
          <dt>Giá nhập gần nhất</dt>
          <dd>{formatMoney(product.latestCost)}</dd>
        </div>
      </dl>
      <div className={`product-card__stock product-card__stock--${state}`}>
        <strong>
          {formatNumber(product.stock)} {vietnameseLower(product.unit)}
        </strong>
        <span>{stockNote(product)}</span>
      </div>
      <div className="product-card__actions">
        <button type="button" tabIndex={-1} onClick={() => onEdit(product.id)}>
          {inactive ? "Xem / sửa" : "Sửa"}
          {ticked && <ShortcutKey shortcut="F4" />}
        </button>
        <button type="button" tabIndex={-1} onClick={() => onStock(product.id)}>
          Cập nhật tồn
          {ticked && <ShortcutKey shortcut="F6" />}
        </button>
      </div>
    </article>
  );
}
