import { useState } from "react";
import { MoneyInput } from "../../shell/inputs/MoneyInput";
import type { NumericValue } from "../../shell/inputs/amount";
import { FrameSearch, PageFrame } from "../PageFrame";

export interface SalesPageProps {
  /** The view the page opens with; read once when it mounts. */
  initialView?: "checkout" | "history";
}

export function SalesPage({ initialView = "checkout" }: SalesPageProps) {
  const [view] = useState(initialView);
  const [cashReceived, setCashReceived] = useState<NumericValue>("");
  return (
    <PageFrame page="sales" title={view === "history" ? "Lịch sử bán hàng" : "Quầy bán hàng"}>
      <FrameSearch id="sales-product-search" placeholder="Quét mã hoặc tìm hàng để bán..." />
      {view === "checkout" && (
        <label className="page-frame-field">
          <span>Tiền khách đưa</span>
          <MoneyInput id="sales-cash-received" value={cashReceived} onValueChange={setCashReceived} />
        </label>
      )}
    </PageFrame>
  );
}
