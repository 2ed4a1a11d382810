import {
  CalendarDays,
  ChartColumn,
  ChevronDown,
  LayoutDashboard,
  Package,
  PackagePlus,
  Settings,
  ShoppingCart,
  Store,
  Users,
  type LucideIcon,
} from "lucide-react";
import { ShortcutKey } from "../shortcuts/ShortcutKey";
import type { PageId } from "../records";
import { PAGES, type PageInfo } from "./pages";

const GLYPHS: Record<PageId, LucideIcon> = {
  sales: ShoppingCart,
  products: Package,
  purchases: PackagePlus,
  debts: Users,
  today: CalendarDays,
  reports: ChartColumn,
  workspace: LayoutDashboard,
  settings: Settings,
};

interface Props {
  current: PageId;
  storeName: string;
  onNavigate: (id: PageId) => void;
}

export function Sidebar({ current, storeName, onNavigate }: Props) {
  const item = (page: PageInfo) => {
    const Glyph = GLYPHS[page.id];
    const active = page.id === current;
    return (
      <button
        key={page.id}
        type="button"
        className={active ? "nav-item active" : "nav-item"}
        aria-current={active ? "page" : undefined}
        onClick={() => onNavigate(page.id)}
      >
        <Glyph size={22} strokeWidth={2} aria-hidden="true" />
        <span className="nav-label">{page.title}</span>
        <ShortcutKey shortcut={page.shortcut} />
      </button>
    );
  };
  return (
    <aside className="sidebar">
      <div className="brand" aria-label="VELM Compact" role="img">
        <span className="brand-mark" aria-hidden="true">V</span>
        <span className="brand-copy" aria-hidden="true">
          <strong>VELM</strong>
          <small>Compact</small>
        </span>
      </div>
      <nav className="main-nav" aria-label="Điều hướng chính">
        {PAGES.slice(0, 6).map(item)}
        <div className="nav-divider" role="separator" />
        {PAGES.slice(6).map(item)}
      </nav>
      <button type="button" className="store-switcher">
        <span className="store-avatar" aria-hidden="true">
          <Store size={18} />
        </span>
        <span className="store-copy">
          <strong>{storeName}</strong>
          <small>Người dùng: Chủ cửa hàng</small>
        </span>
        <ChevronDown size={16} aria-hidden="true" />
      </button>
    </aside>
  );
}
