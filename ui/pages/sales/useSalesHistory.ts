// The history view's filter, list and selected order. Every search and every
// detail request is numbered; only the newest answer is shown.
import { useRef, useState } from "react";
import { listSalesHistory, readSaleOrder } from "./commands";
import { LatestRequest, localDate, periodDates, type Period } from "./history";
import type { SaleOrder, SaleOrderSummary } from "./records";

export function useSalesHistory(onError: (text: unknown) => void, clearError: () => void) {
  const today = localDate(new Date());
  const [period, setPeriodState] = useState<Period>("today");
  const [fromDate, setFromDate] = useState(today);
  const [toDate, setToDate] = useState(today);
  const [keyword, setKeyword] = useState("");
  const [list, setList] = useState<SaleOrderSummary[]>([]);
  const [selected, setSelected] = useState<SaleOrder | null>(null);
  const requests = useRef(new LatestRequest());
  const filter = useRef({ fromDate, toDate, keyword });
  filter.current = { fromDate, toDate, keyword };

  /**
   * Lists the filter's orders and reads the first one's detail, or that of
   * `keepOrderId` when the list holds it (the order a return was just made
   * for stays the one selected and ringed).
   */
  async function runHistorySearch(keepOrderId?: number) {
    const isNewest = requests.current.next();
    clearError();
    try {
      const found = await listSalesHistory(filter.current);
      const shown = found.find((row) => row.id === keepOrderId) ?? found[0];
      const first = shown ? await readSaleOrder(shown.id) : null;
      if (!isNewest()) return;
      setList(found);
      setSelected(first);
    } catch (failure) {
      if (isNewest()) onError(failure);
    }
  }

  async function openOrder(orderId: number) {
    const isNewest = requests.current.next();
    try {
      const order = await readSaleOrder(orderId);
      if (isNewest()) setSelected(order);
    } catch (failure) {
      if (isNewest()) onError(failure);
    }
  }

  return {
    period,
    fromDate,
    toDate,
    keyword,
    list,
    selected,
    setSelected,
    setKeyword,
    setPeriod(next: Period) {
      setPeriodState(next);
      const dates = periodDates(next, new Date(), { fromDate, toDate });
      setFromDate(dates.fromDate);
      setToDate(dates.toDate);
    },
    setFromDate(value: string) {
      setFromDate(value);
      setPeriodState("custom");
    },
    setToDate(value: string) {
      setToDate(value);
      setPeriodState("custom");
    },
    reset() {
      requests.current.next();
      setList([]);
      setSelected(null);
    },
    runHistorySearch,
    openOrder,
  };
}

export type SalesHistory = ReturnType<typeof useSalesHistory>;
