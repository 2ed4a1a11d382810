// The one dialog of the Debts page, in its four forms: open an account,
// record a payment, add debt, adjust a balance (two steps).
import { ShieldAlert } from "lucide-react";
import type { DebtAccount, PartyKind } from "../../shell/records";
import { MAX_SAFE_AMOUNT, type NumericValue } from "../../shell/inputs/amount";
import { MoneyInput } from "../../shell/inputs/MoneyInput";
import { useRefusedFields } from "../../shell/inputs/refusals";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { Dialog } from "../../shell/dialog/Dialog";
import { PageTextField, Required } from "../common/PageTextField";
import { partyWord, paymentLabel, previewBalance } from "./book";
import { formatDebtMoney } from "./format";

export type DialogKind = "create" | "payment" | "add_debt" | "adjust";

export interface DialogFields {
  name: string;
  phone: string;
  note: string;
  amount: NumericValue;
}

interface Props {
  kind: DialogKind;
  book: PartyKind;
  account: DebtAccount | null;
  fields: DialogFields;
  confirming: boolean;
  saving: boolean;
  error: string;
  onChange: (change: Partial<DialogFields>) => void;
  /** The submit button, or Enter anywhere in the dialog (`fromEnter`), which never sends an adjustment. */
  onSubmit: (fromEnter: boolean) => void;
  onClose: () => void;
}

function titleOf(kind: DialogKind, book: PartyKind) {
  if (kind === "create") return `Thêm ${partyWord(book)}`;
  if (kind === "payment") return paymentLabel(book);
  if (kind === "adjust") return "Điều chỉnh số dư";
  return "Ghi thêm khoản nợ";
}


export function DebtDialog(props: Props) {
  const { kind, book, account, fields, confirming, saving, onChange } = props;
  const word = partyWord(book);
  const submitText = saving
    ? "Đang lưu..."
    : kind === "adjust"
      ? confirming
        ? "Xác nhận điều chỉnh"
        : "Kiểm tra thay đổi"
      : kind === "create"
        ? "Thêm vào sổ"
        : "Ghi giao dịch";
  const balance = account?.balance ?? 0;
  // A refused amount previews nothing: the value held is one the field no longer shows.
  const amountRefused = useRefusedFields().isRefused("debt-amount");
  return (
    <Dialog
      id="debt-dialog"
      className="page-dialog debt-dialog"
      eyebrow={book === "customer" ? "Sổ khách đang nợ" : "Sổ nợ nhà cung cấp"}
      title={titleOf(kind, book)}
      initialFocus={kind === "create" ? "#debt-name" : "#debt-amount"}
      onBackdrop={props.onClose}
      onClose={props.onClose}
      onSubmit={() => props.onSubmit(true)}
      enterShortcut={{
        id: "debt-submit-dialog",
        label: kind === "adjust" && confirming ? "Quay lại kiểm tra" : "Lưu bước hiện tại",
        section: "Hộp thoại sổ nợ",
        enabled: !saving,
      }}
    >
      {kind === "create" ? (
        <>
          <PageTextField
            id="debt-name"
            label={`Tên ${word}`}
            mark="required"
            maxLength={200}
            placeholder={book === "customer" ? "Ví dụ: Chị Lan tạp hóa" : "Ví dụ: Đại lý Phúc An"}
            value={fields.name}
            onChange={(name) => onChange({ name })}
          />
          <PageTextField
            id="debt-phone"
            label="Số điện thoại"
            mark="optional"
            maxLength={30}
            placeholder="Nhập số điện thoại"
            value={fields.phone}
            onChange={(phone) => onChange({ phone })}
          />
          <PageTextField
            id="debt-note"
            multiline
            label="Ghi chú"
            mark="optional"
            maxLength={500}
            placeholder="Ví dụ: Khách gần nhà, giao hàng thứ Hai..."
            value={fields.note}
            onChange={(note) => onChange({ note })}
          />
        </>
      ) : (
        <>
          <div className="debt-dialog-summary">
            <span>
              {word === "khách" ? "Khách" : "Nhà cung cấp"}: <strong>{account?.name}</strong>
            </span>
            <span>
              Số dư hiện tại: <strong>{formatDebtMoney(balance)}</strong>
            </span>
          </div>
          <label className="page-field" htmlFor="debt-amount">
            <span>
              {kind === "adjust" ? "Số dư đúng sau điều chỉnh" : "Số tiền"}
              <Required />
            </span>
          </label>
          <MoneyInput
            id="debt-amount"
            aria-label={kind === "adjust" ? "Số dư đúng sau điều chỉnh" : "Số tiền"}
            min={kind === "adjust" ? 0 : 1}
            max={kind === "payment" ? balance : MAX_SAFE_AMOUNT}
            value={fields.amount}
            onValueChange={(amount) => onChange({ amount })}
          />
          {kind === "payment" && <small className="debt-dialog-hint">Tối đa {formatDebtMoney(balance)}</small>}
          <PageTextField
            id="debt-note"
            multiline
            label={kind === "adjust" ? "Lý do điều chỉnh" : "Ghi chú"}
            mark={kind === "adjust" ? "required" : "optional"}
            maxLength={500}
            placeholder={kind === "adjust" ? "Bắt buộc ghi rõ lý do nhập nhầm" : "Ví dụ: Tiền mặt, chuyển khoản, nợ đầu kỳ..."}
            value={fields.note}
            onChange={(note) => onChange({ note })}
          />
          {(kind === "payment" || kind === "add_debt") && (
            <p className="debt-dialog-preview">
              Số dư sau khi ghi nhận:{" "}
              <strong>{amountRefused ? "—" : formatDebtMoney(previewBalance(kind, fields.amount, balance))}</strong>
            </p>
          )}
          {kind === "adjust" && confirming && !amountRefused && (
            <div className="debt-adjust-warning" role="alert">
              <ShieldAlert size={20} aria-hidden="true" />
              <div>
                <strong>Xác nhận điều chỉnh tiền?</strong>
                <p>
                  Số dư của {account?.name} sẽ đổi từ {formatDebtMoney(balance)} thành{" "}
                  {formatDebtMoney(fields.amount === "" ? 0 : fields.amount)}. Lý do sẽ được lưu vĩnh viễn trong lịch sử.
                </p>
              </div>
            </div>
          )}
        </>
      )}
      {props.error !== "" && (
        <p className="page-form-error" role="alert">
          {props.error}
        </p>
      )}
      <div className="dialog-actions">
        <button type="button" className="page-button" onClick={props.onClose}>
          Hủy
        </button>
        <button type="button" className="page-button primary debt-dialog-submit" disabled={saving} onClick={() => props.onSubmit(false)}>
          {submitText}
          {!(kind === "adjust" && confirming) && <ShortcutKey shortcut="Enter" />}
        </button>
      </div>
    </Dialog>
  );
}
