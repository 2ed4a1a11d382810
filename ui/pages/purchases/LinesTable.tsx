// The lines of the receipt being typed.
import { memo } from "react";
import { PackageOpen, Trash2 } from "lucide-react";
import type { PurchaseProduct } from "../../shell/records";
import { MoneyInput } from "../../shell/inputs/MoneyInput";
import { QuantityInput } from "../../shell/inputs/QuantityInput";
import { formatNumber } from "../../shell/inputs/amount";
import { formatPurchaseMoney } from "./format";
import { ProductPicture } from "./ProductPicture";
import { useRefusedFields } from "../../shell/inputs/refusals";
import { MAX_COST, MAX_QUANTITY, costFieldId, lineAsShown, lineTotal, quantityFieldId, type ReceiptLine } from "./receipt";
import { BreakableAmount } from "../common/BreakableAmount";

interface Props {
  lines: readonly ReceiptLine[];
  productsById: ReadonlyMap<number, PurchaseProduct>;
  selected: number | null;
  loading: boolean;
  onSelect: (productId: number) => void;
  onChange: (productId: number, change: Partial<ReceiptLine>) => void;
  onRemove: (productId: number) => void;
}

export const LinesTable = memo(function LinesTable(props: Props) {
  const { lines, productsById, selected } = props;
  const { isRefused } = useRefusedFields();
  return (
    <section className="page-panel purchase-lines" aria-labelledby="purchase-lines-title">
      <div className="page-panel-head">
        <h2 id="purchase-lines-title">Hàng đã chọn</h2>
        <span className="purchase-count">{lines.length} mặt hàng</span>
      </div>
      {lines.length === 0 && !props.loading ? (
        <div className="page-empty">
          <PackageOpen size={28} aria-hidden="true" />
          <strong>Phiếu nhập chưa có hàng</strong>
          <span>Quét mã vạch hoặc tìm hàng ở phía trên để bắt đầu.</span>
        </div>
      ) : (
        <div className="purchase-table-wrap">
          <table className="purchase-table purchase-lines-table">
            <colgroup>
              <col />
              <col className="purchase-col-stock" />
              <col className="purchase-col-quantity" />
              <col className="purchase-col-cost" />
              <col className="purchase-col-total" />
              <col className="purchase-col-remove" />
            </colgroup>
            <thead>
              <tr>
                <th>Hàng hóa</th>
                <th>Tồn hiện tại</th>
                <th>Số lượng nhập</th>
                <th>Giá mua</th>
                <th>Thành tiền</th>
                <th aria-label="Xóa" />
              </tr>
            </thead>
            <tbody>
              {lines.map((line) => {
                const product = productsById.get(line.productId);
                const name = product?.name ?? "";
                const total = lineTotal(lineAsShown(line, isRefused));
                const classes = [
                  total === null ? "is-invalid" : "",
                  line.productId === selected ? "is-selected" : "",
                ].filter(Boolean);
                return (
                  <tr
                    key={line.productId}
                    className={classes.join(" ") || undefined}
                    aria-selected={line.productId === selected}
                    aria-invalid={total === null || undefined}
                    onMouseDown={() => props.onSelect(line.productId)}
                  >
                    <td>
                      <div className="purchase-line-product">
                        <ProductPicture product={product} />
                        <span>
                          <strong>{name}</strong>
                          <small>
                            {product?.code} · {product?.unit}
                          </small>
                        </span>
                      </div>
                    </td>
                    <td className="purchase-stock">
                      {formatNumber(product?.stock ?? 0)} {product?.unit}
                    </td>
                    <td>
                      <QuantityInput
                        id={quantityFieldId(line.productId)}
                        aria-label={`Số lượng nhập ${name}`}
                        variant="compact"
                        showStepper
                        min={1}
                        max={MAX_QUANTITY}
                        value={line.quantity > 0 ? line.quantity : ""}
                        invalid={line.quantity <= 0}
                        error={line.quantity <= 0 ? "Phải lớn hơn 0" : undefined}
                        onFocus={() => props.onSelect(line.productId)}
                        onValueChange={(value) => props.onChange(line.productId, { quantity: value === "" ? 0 : value })}
                      />
                    </td>
                    <td>
                      <MoneyInput
                        id={costFieldId(line.productId)}
                        aria-label={`Giá mua ${name}`}
                        variant="compact"
                        showThousandsAction={false}
                        min={1}
                        max={MAX_COST}
                        value={line.unitCost > 0 ? line.unitCost : ""}
                        invalid={line.unitCost <= 0}
                        error={line.unitCost <= 0 ? "Cần nhập giá hợp lệ" : undefined}
                        onFocus={() => props.onSelect(line.productId)}
                        onValueChange={(value) => props.onChange(line.productId, { unitCost: value === "" ? 0 : value })}
                      />
                    </td>
                    <td className="purchase-line-total">{total === null ? "—" : <BreakableAmount text={formatPurchaseMoney(total)} />}</td>
                    <td>
                      <button
                        type="button"
                        className="page-icon-button purchase-remove"
                        aria-label={`Xóa ${name}`}
                        onClick={() => props.onRemove(line.productId)}
                      >
                        <Trash2 size={16} />
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      <p className="purchase-cost-note">
        Giá mua sẽ cập nhật thành <strong>giá nhập gần nhất</strong> sau khi nhập kho.
      </p>
    </section>
  );
});
