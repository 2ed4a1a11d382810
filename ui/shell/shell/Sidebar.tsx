import { ChevronDown, Store } from "lucide-react";
import { ShortcutKey } from "../shortcuts/ShortcutKey";
import type { PageId } from "../records";
import { PAGES, type PageInfo } from "./pageRegistry";

interface Props {
  current: PageId;
  storeName: string;
  onNavigate: (id: PageId) => void;
}

export function Sidebar({ current, storeName, onNavigate }: Props) {
  const item = (page: PageInfo) => {
    const Glyph = page.glyph;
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
        {PAGES.filter((page) => page.group === "main").map(item)}
        <div className="nav-divider" role="separator" />
        {PAGES.filter((page) => page.group === "tools").map(item)}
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
