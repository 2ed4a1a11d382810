import { PrintArea } from "../../shell/print/PrintArea";
import type { AppSettings } from "../../shell/records";
import { formatDateTime, formatMoney } from "./format";
import { METHOD_LABELS } from "./payment";
import type { SaleOrder } from "./records";

export const RECEIPT_ID = "sale-receipt";

/** The printed receipt: the sale as it was made, no cash, no returns. */
export function SaleReceipt({ order, settings }: { order: SaleOrder; settings: AppSettings | null }) {
  const narrow = settings?.paperSize === "58";
  return (
    <PrintArea id={RECEIPT_ID} className="sale-receipt-page">
      <div className={narrow ? "sale-receipt is-58" : "sale-receipt"}>
        <p className="receipt-store">{settings?.storeName.trim() || "CỬA HÀNG ABC"}</p>
        {settings?.storeAddress && <p className="receipt-line receipt-address">{settings.storeAddress}</p>}
        {settings?.storePhone && <p className="receipt-line">{settings.storePhone}</p>}
        <p className="receipt-line">PHIẾU BÁN HÀNG</p>
        <p className="receipt-code">{order.code}</p>
        <p className="receipt-line">{formatDateTime(order.createdAt)}</p>
        <hr className="receipt-rule" />
        {order.items.map((item) => (
          <div key={item.id} className="receipt-item">
            <div className="receipt-item-name">
              <span>{item.productName}</span>
              <small>
                {item.quantity} {item.unit} × {formatMoney(item.unitPrice)}
              </small>
            </div>
            <span className="receipt-item-amount">{formatMoney(item.lineTotal)}</span>
          </div>
        ))}
        <hr className="receipt-rule" />
        <div className="receipt-total">
          <span>TỔNG CỘNG</span>
          <strong>{formatMoney(order.total)}</strong>
        </div>
        <p className="receipt-line">Thanh toán: {METHOD_LABELS[order.paymentMethod]}</p>
        {order.customerName.trim() !== "" && <p className="receipt-line">Khách hàng: {order.customerName}</p>}
        <p className="receipt-footer">Cảm ơn quý khách!</p>
      </div>
    </PrintArea>
  );
}
