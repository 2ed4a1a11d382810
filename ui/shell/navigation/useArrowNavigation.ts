// A region of focusable items with one roving tab stop. The page holds the
// active id; the hook moves the real focus and keeps an active item when the
// list is filtered, reordered or emptied.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  type FocusEvent,
  type KeyboardEvent,
  type MouseEvent,
} from "react";
import { gridColumnCount, gridMove, regionLocalKeys } from "./grid";

type Id = string | number;

export interface ArrowNavigationOptions<T extends Id> {
  itemIds: readonly T[];
  activeId: T | null | undefined;
  onActiveChange: (id: T) => void;
  onActivate?: (id: T) => void;
  orientation?: "vertical" | "grid";
  getColumnCount?: (region: HTMLElement) => number;
  focusStyle?: "item" | "row";
  syncActiveOnFocus?: boolean;
  extraLocalShortcuts?: readonly string[];
  focusFallback?: () => void;
  disabled?: boolean;
}

interface ItemHandlers {
  className?: string;
  onFocus?: (event: FocusEvent<HTMLElement>) => void;
  onClick?: (event: MouseEvent<HTMLElement>) => void;
  onKeyDown?: (event: KeyboardEvent<HTMLElement>) => void;
}

const FIELD_SELECTOR = 'input, textarea, select, [contenteditable="true"], [data-arrow-navigation-ignore]';
const CONTROL_SELECTOR = 'button, input, textarea, select, a, label, [contenteditable="true"]';

function focusWithin(region: HTMLElement | null, item: HTMLElement) {
  item.focus({ preventScroll: true });
  if (!region) {
    item.scrollIntoView?.({ block: "nearest", inline: "nearest" });
    return;
  }
  const r = region.getBoundingClientRect();
  const i = item.getBoundingClientRect();
  if (i.top < r.top) region.scrollTop -= r.top - i.top;
  else if (i.bottom > r.bottom) region.scrollTop += i.bottom - r.bottom;
  if (i.left < r.left) region.scrollLeft -= r.left - i.left;
  else if (i.right > r.right) region.scrollLeft += i.right - r.right;
  const after = item.getBoundingClientRect();
  if (after.top < 0 || after.bottom > window.innerHeight || after.left < 0 || after.right > window.innerWidth) {
    item.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }
}

export function useArrowNavigation<T extends Id>(options: ArrowNavigationOptions<T>) {
  const { itemIds, activeId, disabled = false, focusStyle = "item" } = options;
  const latest = useRef(options);
  latest.current = options;

  const region = useRef<HTMLElement | null>(null);
  const elements = useRef(new Map<T, HTMLElement>());
  const rememberedIndex = useRef(0);
  const focusInside = useRef(false);
  const focusedRemoved = useRef(false);
  const restoreRequested = useRef(false);

  const activeInList = activeId !== null && activeId !== undefined && itemIds.includes(activeId);
  const tabStopIndex = itemIds.length === 0 ? -1 : activeInList ? itemIds.indexOf(activeId as T) : Math.min(rememberedIndex.current, itemIds.length - 1);
  const tabStopId = tabStopIndex >= 0 ? itemIds[tabStopIndex] : undefined;

  const focusItem = useCallback((id: T): boolean => {
    const element = elements.current.get(id);
    if (!element) return false;
    focusWithin(region.current, element);
    return true;
  }, []);

  const moveTo = useCallback(
    (index: number) => {
      const ids = latest.current.itemIds;
      const id = ids[index];
      if (id === undefined) return;
      rememberedIndex.current = index;
      if (id !== latest.current.activeId) latest.current.onActiveChange(id);
      focusItem(id);
    },
    [focusItem],
  );

  const idsKey = JSON.stringify(itemIds);

  // Keep an active item when the list changes.
  useLayoutEffect(() => {
    const o = latest.current;
    for (const id of [...elements.current.keys()]) if (!o.itemIds.includes(id)) elements.current.delete(id);
    if (o.disabled) return;
    let frame = 0;
    const wantsFocus = () => focusInside.current || focusedRemoved.current || restoreRequested.current;
    if (o.itemIds.length === 0) {
      if (wantsFocus()) {
        focusedRemoved.current = false;
        restoreRequested.current = false;
        frame = requestAnimationFrame(() => latest.current.focusFallback?.());
      }
      return () => cancelAnimationFrame(frame);
    }
    const active = o.activeId;
    if (active !== null && active !== undefined && o.itemIds.includes(active)) {
      rememberedIndex.current = o.itemIds.indexOf(active);
      if (focusedRemoved.current || restoreRequested.current) {
        frame = requestAnimationFrame(() => {
          if (focusItem(active)) {
            focusedRemoved.current = false;
            restoreRequested.current = false;
          }
        });
      }
      return () => cancelAnimationFrame(frame);
    }
    const index = Math.min(rememberedIndex.current, o.itemIds.length - 1);
    const next = o.itemIds[index];
    rememberedIndex.current = index;
    o.onActiveChange(next);
    if (wantsFocus()) {
      frame = requestAnimationFrame(() => {
        if (focusItem(next)) {
          focusedRemoved.current = false;
          restoreRequested.current = false;
        }
      });
    }
    return () => cancelAnimationFrame(frame);
  }, [activeId, disabled, idsKey, focusItem]);

  // One stable callback per id, so a detach means the item really left.
  const refCallbacks = useRef(new Map<T, (node: HTMLElement | null) => void>());
  const refFor = (id: T) => {
    let callback = refCallbacks.current.get(id);
    if (!callback) {
      callback = (node: HTMLElement | null) => {
        if (node) {
          elements.current.set(id, node);
          return;
        }
        const previous = elements.current.get(id);
        if (previous && previous.contains(document.activeElement)) focusedRemoved.current = true;
        elements.current.delete(id);
        refCallbacks.current.delete(id);
      };
      refCallbacks.current.set(id, callback);
    }
    return callback;
  };

  const getItemProps = (id: T, own: ItemHandlers = {}) => ({
    className: [own.className, focusStyle === "row" ? "arrow-navigation-row" : "arrow-navigation-item"].filter(Boolean).join(" "),
    "data-arrow-navigation-item": "",
    tabIndex: id === tabStopId ? 0 : -1,
    ref: refFor(id),
    onFocus: (event: FocusEvent<HTMLElement>) => {
      own.onFocus?.(event);
      const o = latest.current;
      if (o.disabled || event.target !== event.currentTarget) return;
      if ((o.syncActiveOnFocus ?? true) && id !== o.activeId) {
        rememberedIndex.current = Math.max(0, o.itemIds.indexOf(id));
        o.onActiveChange(id);
      }
    },
    onClick: (event: MouseEvent<HTMLElement>) => {
      own.onClick?.(event);
      const o = latest.current;
      if (o.disabled || event.defaultPrevented) return;
      const control = (event.target as Element).closest(CONTROL_SELECTOR);
      if (control && control !== event.currentTarget && event.currentTarget.contains(control)) return;
      const index = o.itemIds.indexOf(id);
      if (index < 0) return;
      rememberedIndex.current = index;
      if (id !== o.activeId) o.onActiveChange(id);
      event.currentTarget.focus({ preventScroll: true });
    },
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      own.onKeyDown?.(event);
      const o = latest.current;
      if (o.disabled || event.defaultPrevented || event.target !== event.currentTarget) return;
      if (event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return;
      if ((event.target as Element).closest(FIELD_SELECTOR)) return;
      const index = o.itemIds.indexOf(id);
      if (index < 0) return;
      let target = -1;
      const key = event.key;
      if (key === "Home") target = 0;
      else if (key === "End") target = o.itemIds.length - 1;
      else if (o.orientation === "vertical" && (key === "ArrowUp" || key === "ArrowDown")) {
        target = key === "ArrowUp" ? Math.max(0, index - 1) : Math.min(o.itemIds.length - 1, index + 1);
      } else if (o.orientation === "grid" && key.startsWith("Arrow")) {
        const columns = region.current
          ? (o.getColumnCount?.(region.current) ?? gridColumnCount(region.current))
          : 1;
        target = gridMove(index, o.itemIds.length, columns, key);
      } else if (key === "Enter") {
        event.preventDefault();
        event.stopPropagation();
        if (!event.repeat) o.onActivate?.(id);
        return;
      }
      if (target < 0) return;
      event.preventDefault();
      event.stopPropagation();
      if (target !== index) moveTo(target);
    },
  });

  const regionProps = {
    "data-local-shortcuts": disabled ? undefined : regionLocalKeys(options.orientation, options.extraLocalShortcuts),
    onFocusCapture: () => {
      focusInside.current = true;
    },
    onBlurCapture: (event: FocusEvent<HTMLElement>) => {
      const next = event.relatedTarget as Node | null;
      if (!next || !event.currentTarget.contains(next)) focusInside.current = false;
    },
    ref: (node: HTMLElement | null) => {
      region.current = node;
    },
  };

  const focusActive = useCallback((): boolean => {
    const o = latest.current;
    const id = o.activeId ?? o.itemIds[Math.min(rememberedIndex.current, o.itemIds.length - 1)];
    return id !== undefined && id !== null && focusItem(id);
  }, [focusItem]);

  const requestFocusRestore = useCallback(() => {
    restoreRequested.current = true;
    // While the list is disabled (its dialog not yet gone: an answer that
    // closes it may draw after this frame) the request waits for the list to
    // be enabled, or the dialog's focus trap would take the focus back.
    requestAnimationFrame(() => {
      if (restoreRequested.current && !latest.current.disabled && focusActive()) restoreRequested.current = false;
    });
  }, [focusActive]);

  useEffect(() => () => elements.current.clear(), []);

  return { activeId, getItemProps, regionProps, focusActive, requestFocusRestore };
}
