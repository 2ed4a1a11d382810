// A search field with a list of results under it: the focus stays in the
// field and the arrow keys move the option the field points to.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";

type Id = string | number;

export interface ListboxNavigationOptions<T extends Id> {
  enabled: boolean;
  itemIds: readonly T[];
  onActivate: (id: T) => void;
  onEscape?: () => void;
  optionIdPrefix: string;
}

export function useListboxNavigation<T extends Id>(options: ListboxNavigationOptions<T>) {
  const { enabled, itemIds, optionIdPrefix } = options;
  const [activeId, setActiveId] = useState<T | null>(null);
  const latest = useRef(options);
  latest.current = options;
  const elementId = (id: T) => `${optionIdPrefix}-${id}`;

  const shownActive = enabled && activeId !== null && itemIds.includes(activeId) ? activeId : null;
  useEffect(() => {
    if (activeId !== null && shownActive === null) setActiveId(null);
  }, [activeId, shownActive]);

  useEffect(() => {
    if (shownActive === null) return;
    const frame = requestAnimationFrame(() => {
      document.getElementById(`${latest.current.optionIdPrefix}-${shownActive}`)?.scrollIntoView?.({ block: "nearest" });
    });
    return () => cancelAnimationFrame(frame);
  }, [shownActive]);

  function onKeyDown(event: KeyboardEvent<HTMLElement>) {
    const o = latest.current;
    if (!o.enabled || event.defaultPrevented) return;
    if (event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return;
    const ids = o.itemIds;
    const index = shownActive === null ? -1 : ids.indexOf(shownActive);
    let next: T | undefined;
    switch (event.key) {
      case "Escape":
        event.preventDefault();
        event.stopPropagation();
        setActiveId(null);
        o.onEscape?.();
        return;
      case "Enter":
        if (shownActive === null) return;
        event.preventDefault();
        event.stopPropagation();
        if (!event.repeat) o.onActivate(shownActive);
        return;
      case "ArrowDown":
        next = index < 0 ? ids[0] : ids[Math.min(ids.length - 1, index + 1)];
        break;
      case "ArrowUp":
        next = index < 0 ? ids[ids.length - 1] : ids[Math.max(0, index - 1)];
        break;
      case "Home":
        next = ids[0];
        break;
      case "End":
        next = ids[ids.length - 1];
        break;
      default:
        return;
    }
    event.preventDefault();
    event.stopPropagation();
    if (next !== undefined) setActiveId(next);
  }

  const getOptionProps = (id: T, extra: { disabled?: boolean; className?: string } = {}) => ({
    role: "option" as const,
    id: elementId(id),
    "aria-selected": shownActive === id,
    "aria-disabled": extra.disabled ? true : undefined,
    className: [extra.className, shownActive === id ? "keyboard-active" : ""].filter(Boolean).join(" ") || undefined,
    onMouseEnter: () => {
      if (!extra.disabled) setActiveId(id);
    },
  });

  return {
    activeId: shownActive,
    getOptionProps,
    inputProps: {
      "aria-activedescendant": shownActive === null ? undefined : elementId(shownActive),
      onKeyDown,
    },
    scopeProps: { "data-local-shortcuts": enabled ? "ArrowUp ArrowDown Home End Enter Escape" : undefined },
    reset: () => setActiveId(null),
  };
}
