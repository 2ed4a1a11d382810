import { useEffect, useRef } from "react";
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

export function OrderTabs({ orders, activeId, onSelect, onClose, onNew, onHistory }: Props) {
  const strip = useRef<HTMLDivElement>(null);
  // Should the strip ever be narrower than its tabs, the active one stays in sight.
  useEffect(() => {
    strip.current?.querySelector(".sales-tab.active")?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }, [activeId, orders.length]);
  return (
    <div className="sales-toolbar">
      <div ref={strip} className="sales-tabs" role="tablist" aria-label="Các đơn đang giữ" data-count={orders.length}>
        {orders.map((order) => (
          <div key={order.id} className={order.id === activeId ? "sales-tab active" : "sales-tab"}>
            <button
              type="button"
              role="tab"
              aria-selected={order.id === activeId}
              className="sales-tab-main"
              onClick={() => onSelect(order.id)}
            >
              <ShoppingCart size={15} aria-hidden="true" />
              <span className="sales-tab-label">{order.label}</span>
              {order.items.length > 0 && <span className="sales-tab-count">{order.items.length}</span>}
            </button>
            <button
              type="button"
              className="sales-tab-close"
              aria-label={`Đóng ${order.label}`}
              title={`Đóng ${order.label}`}
              onClick={() => onClose(order.id)}
            >
              <X size={14} />
            </button>
          </div>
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
}
