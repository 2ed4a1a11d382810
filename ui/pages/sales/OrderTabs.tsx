import { memo, useEffect, useRef } from "react";
import { History, Plus, ShoppingCart, X } from "lucide-react";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import type { OpenOrder } from "./records";

interface Props {
  orders: OpenOrder[];
  activeId: string | undefined;
  onSelect: (id: string) => void;
  onClose: (id: string) => void;
  onNew: () => void;
  onHistory: () => void;
}

// Memoised with the page's lasting callbacks: a key in the order's fields
// gives a new list of orders, and only a tab whose label or count changed is drawn.
export const OrderTabs = memo(function OrderTabs({ orders, activeId, onSelect, onClose, onNew, onHistory }: Props) {
  const strip = useRef<HTMLDivElement>(null);
  // Should the strip ever be narrower than its tabs, the active one stays in sight.
  useEffect(() => {
    strip.current?.querySelector(".sales-tab.active")?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }, [activeId, orders.length]);
  return (
    <div className="sales-toolbar">
      <div ref={strip} className="sales-tabs" role="tablist" aria-label="Các đơn đang giữ" data-count={orders.length}>
        {orders.map((order) => (
          <Tab
            key={order.id}
            id={order.id}
            label={order.label}
            count={order.items.length}
            active={order.id === activeId}
            onSelect={onSelect}
            onClose={onClose}
          />
        ))}
      </div>
      {/* Outside the strip, so that no number of tabs can hide it. */}
      <button type="button" className="sales-new-order" onClick={onNew}>
        <Plus size={15} aria-hidden="true" /> Đơn mới <ShortcutKey shortcut="Ctrl+N" />
      </button>
      <button type="button" className="sales-history-button" aria-label="Lịch sử bán hàng" title="Lịch sử bán hàng" onClick={onHistory}>
        <History size={16} aria-hidden="true" /> <span className="sales-history-text">Lịch sử bán hàng</span> <ShortcutKey shortcut="F3" />
      </button>
    </div>
  );
});

interface TabProps {
  id: string;
  label: string;
  count: number;
  active: boolean;
  onSelect: (id: string) => void;
  onClose: (id: string) => void;
}

const Tab = memo(function Tab({ id, label, count, active, onSelect, onClose }: TabProps) {
  return (
    <div className={active ? "sales-tab active" : "sales-tab"}>
      <button type="button" role="tab" aria-selected={active} className="sales-tab-main" onClick={() => onSelect(id)}>
        <ShoppingCart size={15} aria-hidden="true" />
        <span className="sales-tab-label">{label}</span>
        {count > 0 && <span className="sales-tab-count">{count}</span>}
      </button>
      <button type="button" className="sales-tab-close" aria-label={`Đóng ${label}`} title={`Đóng ${label}`} onClick={() => onClose(id)}>
        <X size={14} />
      </button>
    </div>
  );
});
