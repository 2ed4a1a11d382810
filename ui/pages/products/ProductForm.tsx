// The product form. It keeps no state: the page holds the form and hands
// every change back through `onChange`.
import { useEffect, useRef, type ReactNode } from "react";
import { ArrowLeft, ImagePlus, Package, Plus, Star, Trash2, X } from "lucide-react";
import { MoneyInput } from "../../shell/inputs/MoneyInput";
import { QuantityInput } from "../../shell/inputs/QuantityInput";
import { useRefusedFields } from "../../shell/inputs/refusals";
import { formatNumber } from "../../shell/inputs/amount";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { formatMoney, vietnameseLower } from "./catalogue";
import { ProductPicture } from "./ProductPicture";
import {
  MAX_CONVERSION_UNITS,
  addConversionUnit,
  changeConversionUnit,
  changeSalePrice,
  numberOf,
  removeConversionUnit,
  type ProductFormState,
} from "./productForm";
import { UnitDialog } from "./UnitDialog";

export interface UnitDialogState {
  open: boolean;
  text: string;
}

interface Props {
  view: "create" | "edit";
  form: ProductFormState;
  code: string;
  units: string[];
  error: string;
  saving: boolean;
  unitDialog: UnitDialogState;
  onBack: () => void;
  onSave: () => void;
  onChange: (form: ProductFormState) => void;
  onAddFiles: (files: File[]) => void;
  onRemovePicture: (index: number) => void;
  onOpenUnitDialog: () => void;
  onUnitDialogText: (text: string) => void;
  onUnitDialogSubmit: () => void;
  onUnitDialogClose: () => void;
}

const numberShown = (value: number) => (value === 0 ? "" : value);

function Section({ title, note, badge, children }: { title: string; note: string; badge?: string; children: ReactNode }) {
  return (
    <section className="products-panel product-form__section">
      <header>
        <h3>
          {title}
          {badge && <span className="product-form__optional">{badge}</span>}
        </h3>
        <p>{note}</p>
      </header>
      {children}
    </section>
  );
}

export function ProductForm(props: Props) {
  const { view, form, units, saving } = props;
  const nameField = useRef<HTMLInputElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    // The list it replaces may have been scrolled: the form opens at its heading.
    root.current?.closest("main")?.scrollTo({ top: 0, behavior: "instant" });
    nameField.current?.focus({ preventScroll: true });
  }, []);
  const set = (change: Partial<ProductFormState>) => props.onChange({ ...form, ...change });
  const mainUnit = vietnameseLower(form.unit);
  const cover = form.images[form.coverImage];
  const unitChoices = units.includes(form.unit) ? units : [...units, form.unit];
  const pickFiles = () => fileInput.current?.click();
  // A field that refuses its text previews nothing from the value it last accepted.
  const { isRefused } = useRefusedFields();
  const priceRefused = isRefused("product-sale-price");

  return (
    <div ref={root} className="product-form">
      <header className="product-form__heading">
        <button type="button" className="product-form__back" aria-label="Quay lại danh sách" onClick={props.onBack}>
          <ArrowLeft size={20} aria-hidden="true" />
        </button>
        <div>
          <span className="products-eyebrow">{view === "create" ? "Sản phẩm mới" : "Chỉnh sửa sản phẩm"}</span>
          <h2>{view === "create" ? "Thêm hàng hóa" : "Sửa hàng hóa"}</h2>
          <p>
            {view === "create"
              ? "Nhập các thông tin quen thuộc. Trường có dấu * là bắt buộc."
              : "Cập nhật thông tin, ảnh và trạng thái bán của sản phẩm."}
          </p>
        </div>
        <button type="button" className="products-secondary" onClick={props.onBack}>
          Quay lại danh sách
        </button>
      </header>

      {/* Saved by its button, Ctrl+S or Ctrl+Enter only: Enter in a field (a
          scanner's, after the barcode) never submits a half-filled product. */}
      <form className="product-form__body" onSubmit={(event) => event.preventDefault()}>
        <div className="product-form__main">
          <Section title="Ảnh sản phẩm" note="Có thể thêm nhiều ảnh và chọn một ảnh đại diện.">
            <input
              ref={fileInput}
              id="product-images-input"
              className="product-form__file"
              type="file"
              accept="image/*"
              multiple
              tabIndex={-1}
              aria-label="Chọn ảnh sản phẩm"
              onChange={(event) => {
                const files = Array.from(event.target.files ?? []);
                event.target.value = "";
                if (files.length > 0) props.onAddFiles(files);
              }}
            />
            {form.images.length === 0 ? (
              <button type="button" className="product-form__drop" onClick={pickFiles}>
                <ImagePlus size={28} aria-hidden="true" />
                <strong>Tải ảnh sản phẩm</strong>
                <span>Chọn một hoặc nhiều ảnh từ máy tính</span>
                <small>Không bắt buộc</small>
              </button>
            ) : (
              <ul className="product-form__pictures">
                {form.images.map((image, index) => (
                  <li key={image.kind === "stored" ? `s${image.id}` : image.url} className={index === form.coverImage ? "is-cover" : undefined}>
                    <ProductPicture
                      imageId={image.kind === "stored" ? image.id : undefined}
                      url={image.kind === "new" ? image.url : undefined}
                      placeholder={<Package size={26} />}
                      alt={`Ảnh sản phẩm ${index + 1}`}
                    />
                    <span className="product-form__picture-name">Ảnh sản phẩm {index + 1}</span>
                    {index === form.coverImage && <span className="product-form__cover-mark">Ảnh đại diện</span>}
                    <div className="product-form__picture-actions">
                      {index !== form.coverImage && (
                        <button type="button" onClick={() => set({ coverImage: index })}>
                          <Star size={14} aria-hidden="true" />
                          Chọn làm ảnh đại diện
                        </button>
                      )}
                      <button type="button" onClick={() => props.onRemovePicture(index)}>
                        <Trash2 size={14} aria-hidden="true" />
                        Bỏ ảnh
                      </button>
                    </div>
                  </li>
                ))}
                <li className="product-form__add-picture">
                  <button type="button" onClick={pickFiles}>
                    <ImagePlus size={22} aria-hidden="true" />
                    Thêm ảnh
                  </button>
                </li>
              </ul>
            )}
          </Section>

          <Section title="Thông tin cơ bản" note="Tên hàng và giá bán là thông tin bắt buộc.">
            <div className="product-form__grid">
              <label className="product-field product-form__wide" htmlFor="product-name-input">
                <span>Tên hàng *</span>
                <input
                  id="product-name-input"
                  ref={nameField}
                  value={form.name}
                  autoComplete="off"
                  placeholder="Ví dụ: Nước suối chai 500ml"
                  onChange={(event) => set({ name: event.target.value })}
                />
              </label>
              <label className="product-field" htmlFor="product-code">
                <span>Mã hàng</span>
                <input id="product-code" value={props.code} readOnly tabIndex={-1} />
                <small>Hệ thống tự sinh và đảm bảo không trùng.</small>
              </label>
              <label className="product-field" htmlFor="product-barcode">
                <span>Mã vạch (không bắt buộc)</span>
                <input
                  id="product-barcode"
                  value={form.barcode}
                  autoComplete="off"
                  placeholder="Nhập hoặc quét mã vạch"
                  onChange={(event) => set({ barcode: event.target.value })}
                />
              </label>
              <fieldset className="product-field product-form__status">
                <legend>Trạng thái</legend>
                <label>
                  <input type="radio" name="product-status" checked={form.status === "active"} onChange={() => set({ status: "active" })} />
                  Đang bán
                </label>
                <label>
                  <input type="radio" name="product-status" checked={form.status === "inactive"} onChange={() => set({ status: "inactive" })} />
                  Ngừng bán
                </label>
              </fieldset>
            </div>
          </Section>

          <Section title="Giá và tồn kho" note="Tồn kho được quản lý theo đơn vị chính.">
            <div className="product-form__grid">
              <label className="product-field" htmlFor="product-sale-price">
                <span>Giá bán *</span>
                <MoneyInput
                  id="product-sale-price"
                  value={numberShown(form.salePrice)}
                  min={1}
                  onValueChange={(value) => props.onChange(changeSalePrice(form, numberOf(value)))}
                />
              </label>
              <label className="product-field" htmlFor="product-latest-cost">
                <span>Giá nhập gần nhất</span>
                <MoneyInput
                  id="product-latest-cost"
                  value={numberShown(form.latestCost)}
                  min={0}
                  onValueChange={(value) => set({ latestCost: numberOf(value) })}
                />
              </label>
              <div className="product-field">
                <label htmlFor="product-unit">Đơn vị chính</label>
                <div className="product-form__unit">
                  <select id="product-unit" value={form.unit} onChange={(event) => set({ unit: event.target.value })}>
                    {unitChoices.map((unit) => (
                      <option key={unit} value={unit}>
                        {unit}
                      </option>
                    ))}
                  </select>
                  <button type="button" className="products-secondary" onClick={props.onOpenUnitDialog}>
                    <Plus size={16} aria-hidden="true" />
                    Thêm mới
                  </button>
                </div>
              </div>
              {view === "create" ? (
                <label className="product-field" htmlFor="product-stock">
                  <span>Số lượng còn lại ban đầu</span>
                  <QuantityInput
                    id="product-stock"
                    value={numberShown(form.stock)}
                    min={0}
                    unit={form.unit}
                    onValueChange={(value) => set({ stock: numberOf(value) })}
                  />
                </label>
              ) : (
                <div className="product-field">
                  <span>Số lượng còn lại</span>
                  <output className="product-form__readonly" id="product-stock">
                    {formatNumber(form.stock)} {mainUnit}
                  </output>
                  <small>Dùng “Cập nhật tồn” tại danh sách để điều chỉnh.</small>
                </div>
              )}
              <label className="product-field" htmlFor="product-low-stock">
                <span>Mức cảnh báo sắp hết</span>
                <QuantityInput
                  id="product-low-stock"
                  value={numberShown(form.lowStock)}
                  min={0}
                  unit={form.unit}
                  placeholder="Ví dụ: 12"
                  onValueChange={(value) => set({ lowStock: numberOf(value) })}
                />
              </label>
            </div>
          </Section>

          <Section title="Quy đổi đơn vị" badge="Không bắt buộc" note="Khai báo tối đa 2 đơn vị quy đổi cho sản phẩm.">
            <p className="product-form__note">Giá mặc định = hệ số × giá {mainUnit}; bạn có thể sửa lại giá bán.</p>
            {form.conversionUnits.map((unit, index) => {
              const change = (next: Partial<typeof unit>) => props.onChange(changeConversionUnit(form, index, next));
              const first = index === 0;
              return (
                <div key={index} className="product-form__conversion">
                  <header>
                    <strong>Đơn vị quy đổi {index + 1}</strong>
                    <button
                      type="button"
                      className="product-form__icon-button"
                      aria-label={`Xóa đơn vị quy đổi ${index + 1}`}
                      title={`Xóa đơn vị quy đổi ${index + 1}`}
                      onClick={() => props.onChange(removeConversionUnit(form, index))}
                    >
                      <X size={16} aria-hidden="true" />
                    </button>
                  </header>
                  <div className="product-form__grid product-form__grid--three">
                    <label className="product-field" htmlFor={`conversion-unit-${index}`}>
                      <span>Tên đơn vị</span>
                      <input
                        id={`conversion-unit-${index}`}
                        value={unit.unit}
                        autoComplete="off"
                        placeholder={first ? "Ví dụ: Lốc" : "Ví dụ: Thùng"}
                        onChange={(event) => change({ unit: event.target.value })}
                      />
                    </label>
                    <label className="product-field" htmlFor={`conversion-factor-${index}`}>
                      <span>
                        Số {mainUnit} trong 1 {unit.unit.trim() || "đơn vị"}
                      </span>
                      <QuantityInput
                        id={`conversion-factor-${index}`}
                        value={numberShown(unit.factor)}
                        min={1}
                        unit={form.unit}
                        placeholder={first ? "Ví dụ: 6" : "Ví dụ: 24"}
                        onValueChange={(value) => change({ factor: numberOf(value) })}
                      />
                    </label>
                    <label className="product-field" htmlFor={`conversion-price-${index}`}>
                      <span>Giá bán {unit.unit.trim() || "đơn vị quy đổi"}</span>
                      <MoneyInput
                        id={`conversion-price-${index}`}
                        value={numberShown(unit.salePrice)}
                        min={1}
                        variant="compact"
                        onValueChange={(value) => change({ salePrice: numberOf(value) })}
                      />
                      <small>
                        Mặc định: {priceRefused || isRefused(`conversion-factor-${index}`) ? "—" : formatMoney(form.salePrice * unit.factor)}. Có
                        thể sửa theo giá thực tế.
                      </small>
                    </label>
                  </div>
                </div>
              );
            })}
            {form.conversionUnits.length < MAX_CONVERSION_UNITS && (
              <button type="button" className="products-secondary" onClick={() => props.onChange(addConversionUnit(form))}>
                <Plus size={16} aria-hidden="true" />
                Thêm đơn vị quy đổi
              </button>
            )}
            {form.conversionUnits.length === 0 && <p className="product-form__note">Ví dụ: thêm Lốc = 6 Gói và Thùng = 24 Gói.</p>}
          </Section>
        </div>

        <aside className="product-form__side">
          <section className="products-panel">
            <h3>Thông tin cần có</h3>
            <ul className="product-form__checklist">
              <li>Tên hàng dễ nhận biết</li>
              <li>Giá bán lớn hơn 0</li>
              <li>Đơn vị tính phù hợp</li>
              <li>Mã vạch không trùng nếu có</li>
            </ul>
          </section>
          <section className="products-panel product-form__preview" aria-label="Xem trước">
            <h3>Xem trước</h3>
            <ProductPicture
              className="product-form__preview-picture"
              imageId={cover?.kind === "stored" ? cover.id : undefined}
              url={cover?.kind === "new" ? cover.url : undefined}
              placeholder={<Package size={34} />}
              alt={form.name}
            />
            <strong>{form.name.trim() || "Tên hàng hóa"}</strong>
            <span>{props.code}</span>
            <b>{priceRefused ? "—" : form.salePrice > 0 ? formatMoney(form.salePrice) : "0 đ"}</b>
            <span>
              {isRefused("product-stock") ? "—" : formatNumber(form.stock)} {mainUnit} trong kho
            </span>
          </section>
        </aside>

        <footer className="product-form__submit">
          <p className="product-form-error" role="alert">
            {props.error}
          </p>
          <button type="button" className="products-secondary" onClick={props.onBack}>
            Hủy
          </button>
          <button type="button" className="products-primary" disabled={saving} onClick={props.onSave}>
            {saving ? "Đang lưu..." : view === "create" ? "Lưu hàng hóa" : "Lưu thay đổi"}
            <ShortcutKey shortcut="Ctrl+S" />
          </button>
        </footer>
      </form>

      {props.unitDialog.open && (
        <UnitDialog
          text={props.unitDialog.text}
          saving={saving}
          onTextChange={props.onUnitDialogText}
          onSubmit={props.onUnitDialogSubmit}
          onClose={props.onUnitDialogClose}
        />
      )}
    </div>
  );
}
