// The open orders of the counter: the tabs, the undo stack, the automatic
// saving, the flush the shell awaits, and the two ways an order leaves the
// database (close, checkout). Rules live in openOrders.ts and draftSaver.ts;
// this hook only keeps their results in React state.
import { startTransition, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { registerOpenOrderFlush } from "../../shell/openOrderFlush";
import { checkout as checkoutOrder, deleteOpenOrder, saveOpenOrder } from "./commands";
import { DraftSaver, type SaveReport } from "./draftSaver";
import { AUTOSAVE_DELAY_MS, TEXT_PAUSE_MS } from "./timing";
import {
  activeOrderOf,
  closeOrder,
  cycleTab,
  dropCheckedOut,
  holdActiveOrder,
  mergeIntoActive,
  newOpenOrder,
  openNewOrder,
  pushUndo,
  undo as undoStep,
} from "./openOrders";
import type { OpenOrder, SaleOrder } from "./records";

interface OrdersState {
  orders: OpenOrder[];
  activeId: string | null;
  undoStack: OpenOrder[][];
}

export interface OpenOrdersApi {
  orders: OpenOrder[];
  active: OpenOrder | undefined;
  canUndo: boolean;
  loaded: boolean;
  setLoaded: (orders: OpenOrder[]) => void;
  updateActiveOrder: (changes: Partial<Omit<OpenOrder, "id">>) => void;
  /**
   * A key in one of the order's own texts (the name, the phone, the note, the
   * cash): the order holds it at once (undo, saving, activeNow, subscribers),
   * the counter is drawn with it once the keys pause (TEXT_PAUSE_MS).
   */
  typeIntoActive: (changes: Partial<Pick<OpenOrder, "customerName" | "customerPhone" | "note" | "cashReceived">>) => void;
  /** Calls `listener` after every change of the orders, typed or not. */
  subscribe: (listener: () => void) => () => void;
  select: (id: string) => void;
  cycle: (offset: 1 | -1) => void;
  openNew: () => string | null;
  hold: () => { error: string } | { heldLabel: string };
  /** Deletes the order, then drops it from the tabs; rejects with the command's failure. */
  close: (id: string) => Promise<void>;
  /**
   * Records the sale of the order as given now. No automatic save may write
   * it from the moment the checkout starts; on success it leaves the tabs, the
   * undo stack is emptied and the first tab is active. On a refusal the order
   * stays and is saved again; the promise rejects with the command's failure.
   */
  checkout: (order: OpenOrder) => Promise<SaleOrder>;
  undo: () => boolean;
  /**
   * After the fields a burst of keys typed into were given their texts back:
   * drops the undo steps back to the newest one whose list equals the list
   * now (at most `within` steps back), so an undo skips what the burst typed.
   */
  forgetBurst: (within: number) => void;
  /** The active order as of the latest change, not the last render. */
  activeNow: () => OpenOrder | undefined;
}

export interface SaveEvents {
  /** A save was refused, or deleting departed orders failed (no order then). */
  failed: (failure: unknown, order?: OpenOrder) => void;
  saved: (order: OpenOrder) => void;
}

export function useOpenOrders(events: SaveEvents): OpenOrdersApi {
  const [state, setState] = useState<OrdersState>({ orders: [], activeId: null, undoStack: [] });
  const [loaded, setLoadedFlag] = useState(false);
  const latest = useRef(state);
  const loadedRef = useRef(false);
  const report = useRef(events);
  report.current = events;
  const listeners = useRef(new Set<() => void>());
  const typedDraw = useRef<ReturnType<typeof setTimeout> | null>(null);

  const saver = useMemo(() => {
    const toPage: SaveReport = {
      failed: (failure, order) => report.current.failed(failure, order),
      saved: (order) => report.current.saved(order),
    };
    return new DraftSaver({ save: saveOpenOrder, remove: deleteOpenOrder }, toPage, AUTOSAVE_DELAY_MS);
  }, []);

  // Every change of the list goes through here, so the timer always sees it.
  // `drawn` false: the state is drawn once the keys pause, or with any change drawn before then.
  const commit = useCallback(
    (next: OrdersState, drawn = true) => {
      const listChanged = next.orders !== latest.current.orders;
      latest.current = next;
      if (typedDraw.current !== null) clearTimeout(typedDraw.current);
      typedDraw.current = null;
      if (drawn) setState(next);
      else
        typedDraw.current = setTimeout(() => {
          typedDraw.current = null;
          startTransition(() => setState(latest.current));
        }, TEXT_PAUSE_MS);
      if (listChanged && loadedRef.current && next.orders.length > 0) saver.schedule(next.orders);
      for (const listener of listeners.current) listener();
    },
    [saver],
  );

  useEffect(() => {
    const unregister = registerOpenOrderFlush(() =>
      loadedRef.current ? saver.flush(() => latest.current.orders) : saver.settled(),
    );
    return () => {
      unregister();
      saver.cancel();
      if (typedDraw.current !== null) clearTimeout(typedDraw.current);
    };
  }, [saver]);

  const subscribe = useCallback((listener: () => void) => {
    listeners.current.add(listener);
    return () => void listeners.current.delete(listener);
  }, []);

  const api: OpenOrdersApi = {
    orders: state.orders,
    active: activeOrderOf(state.orders, state.activeId),
    canUndo: state.undoStack.length > 0,
    loaded,
    activeNow: () => activeOrderOf(latest.current.orders, latest.current.activeId),
    setLoaded(orders) {
      loadedRef.current = true;
      setLoadedFlag(true);
      const list = orders.length > 0 ? orders : [newOpenOrder(1)];
      commit({ orders: list, activeId: list[0].id, undoStack: [] });
    },
    updateActiveOrder(changes) {
      const s = latest.current;
      if (s.orders.length === 0) return;
      commit({ ...s, orders: mergeIntoActive(s.orders, s.activeId, changes), undoStack: pushUndo(s.undoStack, s.orders) });
    },
    typeIntoActive(changes) {
      const s = latest.current;
      if (s.orders.length === 0) return;
      // The first step onto an empty undo stack is drawn at once, in a
      // transition: it enables the undo shortcut.
      const next = { ...s, orders: mergeIntoActive(s.orders, s.activeId, changes), undoStack: pushUndo(s.undoStack, s.orders) };
      if (s.undoStack.length === 0) startTransition(() => commit(next));
      else commit(next, false);
    },
    subscribe,
    select(id) {
      commit({ ...latest.current, activeId: id });
    },
    cycle(offset) {
      const s = latest.current;
      commit({ ...s, activeId: cycleTab(s.orders, activeOrderOf(s.orders, s.activeId)?.id ?? null, offset) });
    },
    openNew() {
      const s = latest.current;
      const step = openNewOrder(s.orders);
      if (!step.ok) return step.error;
      commit({ ...s, orders: step.orders, activeId: step.activeId });
      return null;
    },
    hold() {
      const s = latest.current;
      const held = activeOrderOf(s.orders, s.activeId);
      const step = holdActiveOrder(s.orders, s.activeId);
      if (!step.ok) return { error: step.error };
      commit({ ...s, orders: step.orders, activeId: step.activeId });
      return { heldLabel: held!.label };
    },
    async close(id) {
      saver.retire(id);
      try {
        await deleteOpenOrder(id);
      } catch (failure) {
        saver.restore(id);
        throw failure;
      }
      const s = latest.current;
      const next = closeOrder(s.orders, s.activeId, id);
      commit({ orders: next.orders, activeId: next.activeId, undoStack: pushUndo(s.undoStack, s.orders) });
    },
    async checkout(order) {
      const copy = { ...order, items: [...order.items] };
      // No automatic save may write this order once the checkout has deleted it.
      saver.cancel();
      saver.retire(copy.id);
      await saver.settled();
      let sold: SaleOrder;
      try {
        sold = await checkoutOrder({
          draftId: copy.id,
          customerName: copy.customerName,
          customerPhone: copy.customerPhone,
          note: copy.note,
          paymentMethod: copy.paymentMethod,
          cashReceived: copy.cashReceived,
          items: copy.items,
        });
      } catch (failure) {
        saver.restore(copy.id);
        saver.schedule(latest.current.orders);
        throw failure;
      }
      const s = latest.current;
      const orders = dropCheckedOut(s.orders, copy.id);
      commit({ orders, activeId: orders[0].id, undoStack: [] });
      return sold;
    },
    forgetBurst(within) {
      const s = latest.current;
      const now = JSON.stringify(s.orders);
      const oldest = Math.max(0, s.undoStack.length - within);
      for (let i = s.undoStack.length - 1; i >= oldest; i--) {
        if (JSON.stringify(s.undoStack[i]) !== now) continue;
        commit({ ...s, undoStack: s.undoStack.slice(0, i) });
        return;
      }
    },
    undo() {
      const s = latest.current;
      const step = undoStep(s.undoStack, s.orders, s.activeId);
      if (!step) return false;
      for (const id of step.returned) saver.restore(id);
      // What the database holds must equal the tabs: orders created or
      // changed since that list was current go from the database too.
      if (step.departed.length > 0) saver.discard(step.departed).catch((failure) => report.current.failed(failure));
      commit({ orders: step.orders, activeId: step.activeId, undoStack: step.stack });
      return true;
    },
  };
  return api;
}
