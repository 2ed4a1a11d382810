import { PrintArea } from "../../shell/print/PrintArea";
import type { TestReceipt as Receipt } from "./settingsForm";

export const TEST_RECEIPT_ID = "settings-test-receipt";

/** The printer group's test receipt: printed alone, never shown on screen. */
export function TestReceipt({ receipt }: { receipt: Receipt }) {
  return (
    <PrintArea id={TEST_RECEIPT_ID} className="test-receipt-page">
      <div className={receipt.narrow ? "test-receipt is-58" : "test-receipt"}>
        <p className="test-receipt-title">{receipt.title}</p>
        {receipt.lines.map((line, index) => (
          <p key={index} className="test-receipt-line">
            {line}
          </p>
        ))}
        <hr className="test-receipt-rule" />
        <p className="test-receipt-heading">PHIẾU IN THỬ</p>
        <div className="test-receipt-row">
          <span>Mặt hàng mẫu</span>
          <span>20.000 ₫</span>
        </div>
        <div className="test-receipt-row">
          <span>TỔNG CỘNG</span>
          <span>20.000 ₫</span>
        </div>
        <hr className="test-receipt-rule" />
        <p className="test-receipt-line">{receipt.footer}</p>
      </div>
    </PrintArea>
  );
}
