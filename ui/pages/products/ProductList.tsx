// The list view: header, filters, summary, bulk bar, the card grid and paging.
import { useLayoutEffect, useRef, type ReactNode } from "react";
import { PackageSearch, Plus, Search } from "lucide-react";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import type { Product } from "../../shell/records";
import type { useArrowNavigation } from "../../shell/navigation/useArrowNavigation";
import type { CatalogueSummary, SaleFilter, StockFilter } from "./catalogue";
import { ProductCard } from "./ProductCard";
import type { TypedText } from "./typedText";

type Navigation = ReturnType<typeof useArrowNavigation<number>>;

interface Props {
  loading: boolean;
  error: string;
  /** The field's text as typed. */
  typed: TypedText;
  /** The text the cards are filtered by (the typed one, a frame later). */
  filterKeyword: string;
  stockFilter: StockFilter;
  saleFilter: SaleFilter;
  summary: CatalogueSummary;
  filteredCount: number;
  shown: Product[];
  page: number;
  pages: number;
  selection: ReadonlySet<number>;
  regionProps: Navigation["regionProps"];
  getItemProps: Navigation["getItemProps"];
  onKeywordChange: (text: string) => void;
  /** The cards follow the keyword now: a key that leaves or acts on the field goes by them. */
  onKeywordSettle: () => void;
  onStockFilterChange: (filter: StockFilter) => void;
  onSaleFilterChange: (filter: SaleFilter) => void;
  onClearFilters: () => void;
  onPage: (page: number) => void;
  onCreate: () => void;
  onToggle: (id: number) => void;
  onClearSelection: () => void;
  onStopSelected: () => void;
  onEdit: (id: number) => void;
  onStock: (id: number) => void;
}

// Keys that only edit the field's text.
const EDITING_KEYS = new Set(["Backspace", "Delete", "Shift", "Dead", "Process", "Unidentified"]);

export function ProductList(props: Props) {
  const { loading, shown, selection, summary } = props;
  return (
    <div className="products-list-view">
      {props.error !== "" && (
        <div className="products-banner" role="alert">
          {props.error}
        </div>
      )}

      <header className="products-header">
        <div>
          <span className="products-eyebrow">Danh mục hàng hóa</span>
          <h2>Quản lý hàng hóa</h2>
          <p>Tìm nhanh, theo dõi tồn kho và cập nhật thông tin sản phẩm tại một nơi.</p>
        </div>
        <button type="button" className="products-primary" onClick={props.onCreate}>
          <Plus size={18} aria-hidden="true" />
          Thêm hàng hóa
          <ShortcutKey shortcut="Ctrl+N" />
        </button>
      </header>

      <section className="products-panel products-filters" aria-label="Tìm kiếm và lọc hàng hóa">
        <label className="product-field products-filters__search" htmlFor="product-keyword">
          <span>Tên, mã hàng hoặc mã vạch</span>
          <span className="products-search-input">
            <Search size={17} aria-hidden="true" />
            <KeywordField
              typed={props.typed}
              filterKeyword={props.filterKeyword}
              onKeywordChange={props.onKeywordChange}
              onKeywordSettle={props.onKeywordSettle}
            />
            <ShortcutKey shortcut="F2" />
          </span>
        </label>
        <label className="product-field" htmlFor="stock-filter">
          <span>Tồn kho</span>
          <select id="stock-filter" value={props.stockFilter} onChange={(event) => props.onStockFilterChange(event.target.value as StockFilter)}>
            <option value="all">Tất cả hàng hóa</option>
            <option value="low">Hàng sắp hết</option>
            <option value="out">Hết hàng</option>
            <option value="inactive">Ngừng bán</option>
          </select>
        </label>
        <label className="product-field" htmlFor="sale-filter">
          <span>Trạng thái bán</span>
          <select id="sale-filter" value={props.saleFilter} onChange={(event) => props.onSaleFilterChange(event.target.value as SaleFilter)}>
            <option value="all">Đang bán và ngừng bán</option>
            <option value="active">Đang bán</option>
            <option value="inactive">Ngừng bán</option>
          </select>
        </label>
        <button type="button" className="products-secondary" onClick={props.onClearFilters}>
          Xóa lọc
        </button>
      </section>

      <section className="products-summary" aria-label="Tổng quan hàng hóa">
        <div className="products-summary__item" data-summary="total">
          <span>Hàng hóa</span>
          <strong>{summary.total}</strong>
        </div>
        <div className="products-summary__item products-summary__item--low" data-summary="low">
          <span>Sắp hết</span>
          <strong>{summary.low}</strong>
        </div>
        <div className="products-summary__item products-summary__item--out" data-summary="out">
          <span>Đã hết</span>
          <strong>{summary.out}</strong>
        </div>
        <p className="products-summary__matches">Đang hiển thị {props.filteredCount} kết quả phù hợp</p>
      </section>

      {selection.size > 0 && (
        <div className="products-bulk-bar">
          <strong>Đã chọn {selection.size} sản phẩm</strong>
          <button type="button" className="products-secondary" onClick={props.onClearSelection}>
            Bỏ chọn
          </button>
          <button type="button" className="products-danger" onClick={props.onStopSelected}>
            Ngừng bán
          </button>
        </div>
      )}

      <ListSection typed={props.typed} filterKeyword={props.filterKeyword}>
        <header className="products-list__header">
          <div>
            <h3 id="products-list-title">Danh sách hàng hóa</h3>
            <p>Chọn một hoặc nhiều sản phẩm để thao tác nhanh.</p>
          </div>
          <span className="products-page-label">
            Trang {props.page} / {props.pages}
          </span>
        </header>
        {loading ? (
          <div className="products-empty" aria-busy="true">
            <strong>Đang tải dữ liệu hàng hóa</strong>
            <span>Ứng dụng đang đọc dữ liệu từ SQLite.</span>
          </div>
        ) : shown.length > 0 ? (
          <div id="product-card-grid" className="product-card-grid" {...props.regionProps}>
            {shown.map((product) => (
              <ProductCard
                key={product.id}
                product={product}
                ticked={selection.has(product.id)}
                itemProps={props.getItemProps(product.id)}
                onToggle={props.onToggle}
                onEdit={props.onEdit}
                onStock={props.onStock}
              />
            ))}
          </div>
        ) : (
          <div className="products-empty">
            <PackageSearch size={30} aria-hidden="true" />
            <strong>Không tìm thấy hàng hóa</strong>
            <span>Hãy thử đổi từ khóa hoặc xóa các bộ lọc đang dùng.</span>
            <button type="button" className="products-secondary" onClick={props.onClearFilters}>
              Xóa bộ lọc
            </button>
          </div>
        )}
        <footer className="products-paging">
          <span>
            Hiển thị {shown.length} / {props.filteredCount} sản phẩm
          </span>
          <div>
            <button type="button" className="products-secondary" disabled={props.page <= 1} onClick={() => props.onPage(props.page - 1)}>
              Trang trước
            </button>
            <span className="products-paging__number">{props.page}</span>
            <button type="button" className="products-secondary" disabled={props.page >= props.pages} onClick={() => props.onPage(props.page + 1)}>
              Trang sau
            </button>
          </div>
        </footer>
      </ListSection>
    </div>
  );
}

type FieldProps = Pick<Props, "typed" | "filterKeyword" | "onKeywordChange" | "onKeywordSettle">;

// The field holds its text itself: a key renders nothing (a drawn value also
// writes the field's value attribute). A text set elsewhere ("Xóa lọc")
// reaches it through the store.
function KeywordField({ typed, filterKeyword, onKeywordChange, onKeywordSettle }: FieldProps) {
  const field = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    const sync = () => {
      const input = field.current;
      if (input && input.value !== typed.get()) input.value = typed.get();
    };
    sync();
    return typed.subscribe(sync);
  }, [typed]);
  const filtering = () => typed.get() !== filterKeyword;
  return (
    <input
      ref={field}
      id="product-keyword"
      type="search"
      autoComplete="off"
      defaultValue={typed.get()}
      placeholder="Ví dụ: Nước suối chai 500ml hoặc NSC500M-1"
      onChange={(event) => onKeywordChange(event.target.value)}
      onKeyDown={(event) => {
        if (filtering() && !EDITING_KEYS.has(event.key) && (event.key.length !== 1 || event.ctrlKey || event.altKey || event.metaKey)) onKeywordSettle();
      }}
      onBlur={() => filtering() && onKeywordSettle()}
    />
  );
}

// The list's panel, busy while the cards are not yet those of the typed text.
// A key sets the mark on the element itself, with no render; React never owns
// the attribute, so a render cannot leave a mark it did not know was changed.
function ListSection({ typed, filterKeyword, children }: Pick<Props, "typed" | "filterKeyword"> & { children: ReactNode }) {
  const section = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    const mark = () => section.current?.setAttribute("aria-busy", String(typed.get() !== filterKeyword));
    mark();
    return typed.subscribe(mark);
  }, [typed, filterKeyword]);
  return (
    <section ref={section} className="products-panel products-list" aria-labelledby="products-list-title">
      {children}
    </section>
  );
}
