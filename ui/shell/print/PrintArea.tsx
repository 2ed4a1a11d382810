import { useLayoutEffect, useState, type ReactNode } from "react";
import "./print.css";
import { createPortal } from "react-dom";

/**
 * Content printed on its own by `printPage({ elementId: id })`: drawn outside
 * the page's root, out of sight but laid out at its print width, so that its
 * height can be measured before printing.
 */
export function PrintArea({ id, className, children }: { id: string; className?: string; children: ReactNode }) {
  const [host, setHost] = useState<HTMLElement | null>(null);
  useLayoutEffect(() => {
    const element = document.createElement("div");
    element.className = "print-area-host";
    document.body.appendChild(element);
    setHost(element);
    return () => element.remove();
  }, []);
  if (!host) return null;
  return createPortal(
    <div id={id} className={["print-area", className].filter(Boolean).join(" ")} data-print-area={id}>
      {children}
    </div>,
    host,
  );
}
