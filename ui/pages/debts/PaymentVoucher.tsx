// The payment voucher: printed alone on A5, never seen on screen.
import type { DebtAccount, DebtTransaction } from "../../shell/records";
import { PrintArea } from "../../shell/print/PrintArea";
import { formatDebtDateTime, formatDebtMoney, voucherCode } from "./format";

export const VOUCHER_ID = "debt-print-receipt";

export interface EntryToPrint {
  entry: DebtTransaction;
  account: DebtAccount;
}

export function PaymentVoucher({ print }: { print: EntryToPrint }) {
  const { entry, account } = print;
  // The entry's own book decides the words, whichever book is on screen now.
  const customer = entry.partyKind === "customer";
  const rows: [string, string][] = [
    ["Ngày giờ", formatDebtDateTime(entry.createdAt)],
    [customer ? "Người nộp" : "Người nhận", account.name],
    ...(account.phone !== "" ? ([["Điện thoại", account.phone]] as [string, string][]) : []),
    ["Số tiền", formatDebtMoney(entry.amount)],
    ["Nội dung", entry.note !== "" ? entry.note : customer ? "Khách trả tiền nợ" : "Trả tiền nhà cung cấp"],
    ["Số dư còn lại", formatDebtMoney(entry.balanceAfter)],
  ];
  return (
    <PrintArea id={VOUCHER_ID} className="debt-print-receipt">
      <h1>VELM COMPACT</h1>
      <h2>{customer ? "PHIẾU NHẬN TIỀN" : "PHIẾU TRẢ TIỀN"}</h2>
      <p className="debt-print-code">Mã giao dịch: {voucherCode(entry.id)}</p>
      <dl>
        {rows.map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      <div className="debt-print-signatures">
        <div>
          <strong>Người giao/nhận</strong>
          <small>(Ký, ghi rõ họ tên)</small>
        </div>
        <div>
          <strong>Người lập phiếu</strong>
          <small>(Ký, ghi rõ họ tên)</small>
        </div>
      </div>
    </PrintArea>
  );
}
