import { memo, useEffect, useReducer, useRef } from "react";
import { Check, Landmark, QrCode } from "lucide-react";
import { MoneyInput } from "../../shell/inputs/MoneyInput";
import { formatNumber } from "../../shell/inputs/amount";
import type { AppSettings } from "../../shell/records";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { textWidthStyle } from "../textWidth";
import { formatMoney } from "./format";
import { METHOD_KEYS, METHOD_LABELS, ORDER_FIELDS, cashBalance, quickAmounts } from "./payment";
import { SALE_LIMITS } from "./cart";
import { useRefusedFields } from "../../shell/inputs/refusals";
import { useAfterFrame } from "../../shell/useAfterFrame";
import { BreakableAmount } from "../common/BreakableAmount";
import type { OpenOrder, PaymentMethod } from "./records";

const LONG_AMOUNT = 10_000_000_000;

interface Props {
  order: OpenOrder;
  total: number;
  listedCount: number;
  settings: AppSettings | null;
  qrUrl: string | null;
  busy: boolean;
  printAfter: boolean;
  onPrintAfterChange: (value: boolean) => void;
  onChange: (changes: Partial<OpenOrder>) => void;
  /** A key in the order's own texts: the order takes it at once, the counter is drawn with it later. */
  onType: (changes: Partial<OpenOrder>) => void;
  /** The active order as of the latest change, which a render may lag behind. */
  orderNow: () => OpenOrder | undefined;
  /** Calls its listener after every change of the orders. */
  subscribe: (listener: () => void) => () => void;
  onReview: (method: PaymentMethod) => void;
  onCancelOrder: () => void;
}

export function BalanceLine({ total, received }: { total: number; received: number }) {
  const balance = cashBalance(total, received);
  // A field of the order that refuses its text leaves the difference unknown.
  const unknown = useRefusedFields().any(ORDER_FIELDS);
  return (
    <div className={balance.kind === "short" ? "sales-balance is-short" : "sales-balance"}>
      <span>{balance.kind === "short" ? "Còn thiếu" : "Tiền thừa"}</span>
      <strong>{unknown ? "—" : formatMoney(balance.amount)}</strong>
    </div>
  );
}

/**
 * The balance as of the cash typed now: a key in the cash draws this line,
 * not the counter, in the first task after the key's frame, so that frame
 * holds the field alone.
 */
function CashBalance({ total, orderNow, subscribe }: { total: number; orderNow: () => OpenOrder | undefined; subscribe: Props["subscribe"] }) {
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const later = useAfterFrame();
  useEffect(() => subscribe(() => later.schedule(redraw)), [subscribe, later]);
  return <BalanceLine total={total} received={orderNow()?.cashReceived ?? 0} />;
}

export function TransferAccount({ settings }: { settings: AppSettings }) {
  return (
    <>
      <strong>{settings.bankName}</strong>
      <span>{[settings.accountNumber, settings.accountHolder].filter(Boolean).join(" · ")}</span>
    </>
  );
}

const METHODS: PaymentMethod[] = ["cash", "transfer", "debt"];

interface OrderTextProps {
  id: string;
  field: "customerName" | "customerPhone" | "note";
  value: string;
  placeholder: string;
  multiline?: boolean;
  orderNow: () => OpenOrder | undefined;
  subscribe: Props["subscribe"];
  onType: (changes: Partial<OpenOrder>) => void;
}

/**
 * A text of the order that the field keeps itself (no state): a key hands
 * the order its text and draws nothing in React, and the counter is drawn
 * with it once the keys pause. The order holds the text at once (its saving
 * and checkout read it as of now); a text the order gets from elsewhere (an
 * undo, another tab, a completed sale) is put into the field when it changes.
 */
const OrderText = memo(function OrderText({ id, field, value, placeholder, multiline = false, orderNow, subscribe, onType }: OrderTextProps) {
  const box = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  useEffect(() => {
    const follow = () => {
      const text = orderNow()?.[field];
      if (box.current && text !== undefined && box.current.value !== text) box.current.value = text;
    };
    follow();
    return subscribe(follow);
  }, [field, orderNow, subscribe]);
  const props = {
    ref: box,
    id,
    // The order as of now: a render may lag behind the keys.
    defaultValue: orderNow()?.[field] ?? value,
    placeholder,
    onChange: (event: { target: { value: string } }) => onType({ [field]: event.target.value }),
  };
  return multiline ? <textarea rows={2} {...props} /> : <input {...props} />;
});

interface CashFieldProps {
  orderNow: () => OpenOrder | undefined;
  subscribe: Props["subscribe"];
  onType: (changes: Partial<OpenOrder>) => void;
}

/**
 * The cash received, which the money field keeps and formats itself (a key
 * draws nothing in React before its frame), handed to the order as OrderText
 * hands its text; the balance line follows through its own subscription. A
 * cash the order gets from elsewhere (an undo, another tab, a quick amount)
 * draws the field at once.
 */
const CashField = memo(function CashField({ orderNow, subscribe, onType }: CashFieldProps) {
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const cashNow = () => orderNow()?.cashReceived ?? 0;
  const shown = useRef(cashNow());
  shown.current = cashNow();
  useEffect(
    () => subscribe(() => (orderNow()?.cashReceived ?? 0) !== shown.current && redraw()),
    [subscribe, orderNow],
  );
  const valueNow = () => (cashNow() === 0 ? "" : cashNow());
  return (
    <MoneyInput
      id="sales-cash-received"
      max={SALE_LIMITS.cash}
      value={valueNow()}
      valueNow={valueNow}
      onValueChange={(typed) => {
        const next = typed === "" ? 0 : typed;
        shown.current = next;
        onType({ cashReceived: next });
      }}
    />
  );
});

export function CheckoutPanel(props: Props) {
  const { order, total, listedCount, settings, qrUrl, busy } = props;
  const credit = order.paymentMethod === "debt";
  // While a cart field refuses its text the total is not known: no total, no quick amounts.
  const cartRefused = useRefusedFields().any(".sales-cart");
  const shownTotal = cartRefused ? "—" : formatMoney(total);
  const quick = quickAmounts(cartRefused ? 0 : total);
  return (
    // Amounts of ten billion and more break onto two lines in a narrow panel: it packs its fields closer (sales.css).
    <aside className="checkout-panel" aria-label="Thông tin đơn" data-amounts={total >= LONG_AMOUNT ? "long" : undefined}>
      <div className="checkout-body">
        <header className="checkout-heading">
          <h2>
            Thông tin đơn <span>{order.label}</span>
          </h2>
          <span className="checkout-badge">Tự động lưu</span>
        </header>
        <label className="checkout-field">
          <span>Khách hàng{credit && " *"}</span>
          <OrderText
            id="sales-customer-name"
            field="customerName"
            value={order.customerName}
            placeholder={credit ? "Bắt buộc khi ghi nợ" : "Khách lẻ (không bắt buộc)"}
            orderNow={props.orderNow}
            subscribe={props.subscribe}
            onType={props.onType}
          />
        </label>
        <label className="checkout-field">
          <span>Số điện thoại</span>
          <OrderText
            id="sales-customer-phone"
            field="customerPhone"
            value={order.customerPhone}
            placeholder="Không bắt buộc"
            orderNow={props.orderNow}
            subscribe={props.subscribe}
            onType={props.onType}
          />
        </label>
        <label className="checkout-field checkout-note-field">
          <span>Ghi chú</span>
          <OrderText
            id="sales-note"
            field="note"
            value={order.note}
            placeholder="Ghi chú cho đơn"
            multiline
            orderNow={props.orderNow}
            subscribe={props.subscribe}
            onType={props.onType}
          />
        </label>
        <div className="checkout-methods" role="group" aria-label="Phương thức thanh toán">
          <span className="checkout-label">Phương thức thanh toán</span>
          <div>
            {METHODS.map((method) => (
              <button
                key={method}
                type="button"
                className={order.paymentMethod === method ? "checkout-method active" : "checkout-method"}
                aria-pressed={order.paymentMethod === method}
                onClick={() => props.onReview(method)}
              >
                {order.paymentMethod === method && <Check size={14} aria-hidden="true" />}
                <span className="checkout-method-label">{METHOD_LABELS[method]}</span> <ShortcutKey shortcut={METHOD_KEYS[method]} />
              </button>
            ))}
          </div>
      </div>
      {order.paymentMethod === "cash" && (
        <div className="checkout-cash">
          <label className="checkout-field">
            <span>Tiền khách đưa</span>
            <CashField orderNow={props.orderNow} subscribe={props.subscribe} onType={props.onType} />
          </label>
          {quick.length > 0 && (
            <div className="checkout-quick">
              {quick.map((amount, index) => (
                <button key={amount} type="button" onClick={() => props.onChange({ cashReceived: amount })}>
                  {index === 0 && "Đủ "}
                  <BreakableAmount text={formatNumber(amount)} />
                </button>
              ))}
            </div>
          )}
        </div>
      )}
      {order.paymentMethod === "transfer" &&
        (settings?.bankName ? (
          <div className="checkout-transfer">
            {qrUrl ? (
              <img src={qrUrl} alt="QR chuyển khoản của cửa hàng" />
            ) : (
              <span className="checkout-qr-placeholder" aria-hidden="true">
                <QrCode size={40} />
              </span>
            )}
            <div>
              <small>Chuyển khoản đến</small>
              <TransferAccount settings={settings} />
              <small>Chỉ hoàn tất sau khi đã kiểm tra tiền vào tài khoản.</small>
            </div>
          </div>
        ) : (
          <p className="checkout-note">
            <Landmark size={15} aria-hidden="true" /> Chưa cấu hình tài khoản nhận tiền. Hãy cập nhật tại Cài đặt trước
            khi dùng.
          </p>
        ))}
      {credit && <p className="checkout-note">Khoản tiền sẽ tự động cộng vào sổ nợ của khách.</p>}
      </div>
      <div className="checkout-footer">
        <dl className="checkout-totals">
          <div>
            <dt>Tạm tính ({listedCount} mặt hàng)</dt>
            <dd>{shownTotal}</dd>
          </div>
          <div className="checkout-grand">
            <dt>Tổng tiền</dt>
            <dd style={textWidthStyle("--money-em", shownTotal)}>{shownTotal}</dd>
          </div>
        </dl>
        {order.paymentMethod === "cash" && <CashBalance total={total} orderNow={props.orderNow} subscribe={props.subscribe} />}
        <label className="checkout-print">
          <input type="checkbox" checked={props.printAfter} onChange={(event) => props.onPrintAfterChange(event.target.checked)} />
          In phiếu sau khi hoàn tất
        </label>
        <button
          type="button"
          className="checkout-pay"
          disabled={busy || listedCount === 0}
          onClick={() => props.onReview(order.paymentMethod)}
        >
          Kiểm tra &amp; thanh toán <ShortcutKey shortcut={METHOD_KEYS[order.paymentMethod]} />
        </button>
        <button type="button" className="checkout-cancel" disabled={busy} onClick={props.onCancelOrder}>
          Hủy đơn
        </button>
      </div>
    </aside>
  );
}
