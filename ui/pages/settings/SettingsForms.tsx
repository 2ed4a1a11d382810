// The three settings forms and their shared heading and footer. They only
// draw and report; the page holds the state and saves.
import { useEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { Info, Printer, QrCode, Store, type LucideIcon } from "lucide-react";
import type { AppSettings, PaperSize } from "../../shell/records";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { QR_ACCEPT, formatSettingsTime, qrPreviewSource, type SettingsFields } from "./settingsForm";
import { PICTURE_MAX_MEGAPIXELS, shownPicture } from "../../shell/pictures/pictureSize";

interface FormProps {
  fields: SettingsFields;
  settings: AppSettings | null;
  saving: boolean;
  onChange: (patch: Partial<SettingsFields>) => void;
  onSubmit: () => void;
  formRef: RefObject<HTMLFormElement | null>;
}

function GroupHeading({ icon: Icon, title, line }: { icon: LucideIcon; title: string; line: string }) {
  return (
    <header className="settings-group-head">
      <span className="settings-group-icon" aria-hidden="true">
        <Icon size={22} />
      </span>
      <div>
        <h3>{title}</h3>
        <p>{line}</p>
      </div>
    </header>
  );
}

function SettingsForm({ id, props, children, submitLabel }: { id: string; props: FormProps; children: ReactNode; submitLabel: string }) {
  return (
    <form
      ref={props.formRef}
      className="settings-form"
      id={id}
      aria-label={submitLabel}
      onSubmit={(event) => {
        event.preventDefault();
        props.onSubmit();
      }}
    >
      {children}
      <SettingsFormFooter settings={props.settings} saving={props.saving} label={submitLabel} />
    </form>
  );
}

export function SettingsFormFooter({ settings, saving, label }: { settings: AppSettings | null; saving: boolean; label: string }) {
  return (
    <footer className="settings-form-footer">
      <small data-testid="settings-saved-at">
        {settings ? `Lưu lần cuối ${formatSettingsTime(settings.updatedAt)}` : "Chưa có thay đổi được lưu"}
      </small>
      <button type="submit" className="eod-button eod-button--primary" disabled={saving}>
        {saving ? "Đang lưu..." : label}
        {!saving && <ShortcutKey shortcut="Ctrl+S" />}
      </button>
    </footer>
  );
}

function Field({ label, htmlFor, required, children }: { label: string; htmlFor: string; required?: boolean; children: ReactNode }) {
  return (
    <div className="eod-field settings-field">
      <label htmlFor={htmlFor}>
        {label}
        {required && <span className="settings-required"> *</span>}
      </label>
      {children}
    </div>
  );
}

type TextName = "storeName" | "storePhone" | "printerName" | "bankName" | "accountNumber" | "accountHolder";

interface TextFieldProps {
  form: FormProps;
  name: TextName;
  id: string;
  label: string;
  required?: boolean;
  autoFocus?: boolean;
  inputMode?: "tel" | "numeric";
  maxLength: number;
  placeholder: string;
  /** Applied to each typed text before it is kept. */
  normalize?: (text: string) => string;
}

/** A one-line text field bound to one of the form's texts. */
function TextField({ form, name, id, label, required, normalize, ...input }: TextFieldProps) {
  return (
    <Field label={label} htmlFor={id} required={required}>
      <input
        id={id}
        type="text"
        {...input}
        value={form.fields[name]}
        onChange={(e) => form.onChange({ [name]: normalize ? normalize(e.target.value) : e.target.value })}
      />
    </Field>
  );
}

export function StoreGroup(props: FormProps) {
  const { fields, onChange } = props;
  return (
    <SettingsForm id="settings-store-form" props={props} submitLabel="Lưu thông tin cửa hàng">
      <GroupHeading icon={Store} title="Thông tin cửa hàng" line="Thông tin này được dùng trên phiếu bán và các vị trí liên quan." />
      <TextField form={props} name="storeName" id="settings-store-name" label="Tên cửa hàng" required autoFocus maxLength={200} placeholder="Ví dụ: Tạp hóa Minh Anh" />
      <TextField form={props} name="storePhone" id="settings-store-phone" label="Số điện thoại" inputMode="tel" maxLength={30} placeholder="0901 234 567" />
      <Field label="Địa chỉ" htmlFor="settings-store-address">
        <textarea
          id="settings-store-address"
          maxLength={500}
          placeholder="Số nhà, đường, phường/xã..."
          value={fields.storeAddress}
          onChange={(e) => onChange({ storeAddress: e.target.value })}
        />
      </Field>
    </SettingsForm>
  );
}

const PAPER_CHOICES: { value: PaperSize; label: string }[] = [
  { value: "80", label: "80 mm — Phổ biến" },
  { value: "58", label: "58 mm — Nhỏ gọn" },
];

export function PrinterGroup(props: FormProps & { onTestPrint: () => void }) {
  const { fields, onChange } = props;
  return (
    <SettingsForm id="settings-printer-form" props={props} submitLabel="Lưu cấu hình máy in">
      <GroupHeading icon={Printer} title="Cấu hình máy in" line="Chọn tên máy in dễ nhận biết và khổ giấy dùng cho phiếu bán." />
      <div className="settings-note">
        <Info size={18} aria-hidden="true" />
        <div>
          <strong>Ứng dụng dùng hộp thoại in của máy tính</strong>
          <small>Tên máy in được lưu để người bán nhận biết. Việc chọn đúng thiết bị thực hiện trong hộp thoại in của hệ điều hành.</small>
        </div>
      </div>
      <TextField form={props} name="printerName" id="settings-printer-name" label="Tên máy in phiếu" maxLength={200} placeholder="Ví dụ: Máy in nhiệt quầy thu ngân" />
      <fieldset className="settings-paper">
        <legend>Khổ giấy</legend>
        {PAPER_CHOICES.map((choice) => (
          <label key={choice.value} className={fields.paperSize === choice.value ? "settings-paper-choice is-chosen" : "settings-paper-choice"}>
            <input
              type="radio"
              name="settings-paper-size"
              value={choice.value}
              checked={fields.paperSize === choice.value}
              onChange={() => onChange({ paperSize: choice.value })}
            />
            {choice.label}
          </label>
        ))}
      </fieldset>
      <div className="settings-paper-sample-row">
        <div className={fields.paperSize === "58" ? "settings-paper-sample is-58" : "settings-paper-sample"} aria-hidden="true">
          <strong>Phiếu mẫu</strong>
          <small>{fields.paperSize} mm</small>
          <span />
          <span />
          <span />
        </div>
        <button type="button" className="eod-button" onClick={props.onTestPrint}>
          <Printer size={16} aria-hidden="true" /> In thử
        </button>
      </div>
    </SettingsForm>
  );
}

/**
 * A local address for the preview's bytes (drawn smaller when the picture
 * is larger than shown), released when they change or the preview goes.
 */
function usePictureAddress(bytes: Uint8Array | null, type: string): string | null {
  const [shown, setShown] = useState<{ bytes: Uint8Array; address: string } | null>(null);
  useEffect(() => {
    if (!bytes || bytes.length === 0 || type === "") return;
    let address: string | null = null;
    let live = true;
    void shownPicture(bytes, type).then((picture) => {
      if (!live || !picture) return;
      address = URL.createObjectURL(picture);
      setShown({ bytes, address });
    });
    return () => {
      live = false;
      if (address) URL.revokeObjectURL(address);
    };
  }, [bytes, type]);
  return shown && shown.bytes === bytes && bytes && bytes.length > 0 && type !== "" ? shown.address : null;
}

export function QrGroup(props: FormProps & { onChooseFile: (file: File | undefined) => void; onRemovePicture: () => void }) {
  const { fields, settings } = props;
  const chooser = useRef<HTMLInputElement>(null);
  const source = qrPreviewSource(fields, settings);
  const address = usePictureAddress(
    source === "new" ? fields.qrBytes : source === "stored" ? settings!.qrImageBytes : null,
    source === "new" ? fields.qrType : source === "stored" ? settings!.qrImageMimeType : "",
  );
  return (
    <SettingsForm id="settings-qr-form" props={props} submitLabel="Lưu QR chuyển khoản">
      <GroupHeading icon={QrCode} title="QR chuyển khoản" line="Hiển thị khi người bán chọn thanh toán chuyển khoản; không làm đổi đơn đã hoàn tất." />
      <TextField form={props} name="bankName" id="settings-bank-name" label="Ngân hàng" maxLength={200} placeholder="Tên ngân hàng" />
      <TextField form={props} name="accountNumber" id="settings-account-number" label="Số tài khoản" inputMode="numeric" maxLength={50} placeholder="0123456789" />
      <TextField
        form={props}
        name="accountHolder"
        id="settings-account-holder"
        label="Tên chủ tài khoản"
        maxLength={200}
        placeholder="NGUYEN VAN AN"
        normalize={(text) => text.toLocaleUpperCase("vi-VN")}
      />
      <div className="settings-qr-picture">
        {address ? (
          <img src={address} alt="QR chuyển khoản hiện tại" className="settings-qr-preview" data-testid="settings-qr-preview" />
        ) : (
          <div className="settings-qr-empty" data-testid="settings-qr-empty">
            <QrCode size={28} aria-hidden="true" />
            <strong>Chưa có ảnh QR</strong>
            <small>
              PNG, JPEG hoặc WebP · <span>tối đa 5 MB,</span> <span>{PICTURE_MAX_MEGAPIXELS} triệu điểm ảnh</span>
            </small>
          </div>
        )}
        <div className="settings-qr-actions">
          <input
            ref={chooser}
            id="settings-qr-file"
            type="file"
            accept={QR_ACCEPT}
            className="settings-file-input"
            tabIndex={-1}
            aria-hidden="true"
            onChange={(e) => {
              const file = e.target.files?.[0];
              e.target.value = "";
              props.onChooseFile(file);
            }}
          />
          <button type="button" className="eod-button" onClick={() => chooser.current?.click()}>
            {address ? "Thay ảnh QR" : "Chọn ảnh QR"}
          </button>
          {address && (
            <button type="button" className="eod-button" onClick={props.onRemovePicture}>
              Bỏ ảnh
            </button>
          )}
        </div>
      </div>
    </SettingsForm>
  );
}
