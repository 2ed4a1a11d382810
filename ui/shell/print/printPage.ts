// The page side of the shell's print service. The paper is chosen natively
// (the engine ignores CSS page sizes); the page only says which paper, and
// for a receipt which element is printed and measured.
//
//   <PrintArea id="sale-receipt">…</PrintArea>          // hidden on screen
//   await printPage({ paper: "receipt-80", elementId: "sale-receipt" });
//   setReceipt(order); await printAfterRender({ … });  // content just set
//
// While a print area is printed, the print rules show that area alone; a
// print without one shows the current page whole, without the shell's frame
// and notices.
import { invokeCommand, isDesktopShell } from "../invoke";
import type { PaperSetup, PrintOutcome } from "../records";

export interface PrintOptions {
  paper: PaperSetup;
  /** The print area printed alone; a receipt's paper is as tall as it. */
  elementId?: string;
}

const PRINTING_AREA = "data-printing-area";
// Long enough for a state change to be drawn before the print starts.
const RENDER_DELAY_MS = 80;
const PRINTING_PAGE = "data-printing-page";

/** Prints the current page on the given paper; resolves once printing ended or was cancelled. */
export async function printPage(options: PrintOptions): Promise<PrintOutcome> {
  const root = document.documentElement;
  if (options.elementId) root.setAttribute(PRINTING_AREA, options.elementId);
  else root.setAttribute(PRINTING_PAGE, "");
  try {
    if (!isDesktopShell()) {
      window.print();
      return { printed: true, file: null };
    }
    return await invokeCommand("shell.print.page", {
      paper: options.paper,
      ...(options.elementId ? { elementId: options.elementId } : {}),
    });
  } finally {
    root.removeAttribute(options.elementId ? PRINTING_AREA : PRINTING_PAGE);
  }
}

/**
 * Prints what the caller has just asked React to draw (a receipt, a voucher):
 * the print waits a moment so that the print area holds the new content when
 * it is measured and printed.
 */
export function printAfterRender(options: PrintOptions): Promise<PrintOutcome> {
  return new Promise<void>((resolve) => window.setTimeout(resolve, RENDER_DELAY_MS)).then(() => printPage(options));
}
