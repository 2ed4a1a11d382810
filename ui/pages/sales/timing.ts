// Every pause of the counter, each with its reason. Why each is as long as it
// is, with the figures: docs/decisions/0016 to 0019.
//
// One scan, as the counter draws it:
// 1. digits: the scanner types them into the search field, a few ms apart;
//    the field holds its own text and searches nothing until the keys pause
//    (RESULTS_PAUSE_MS; AFTER_CLEAR_PAUSE_MS right after a scan).
// 2. Enter: ShortcutProvider sees a burst of at least 8 characters, each at
//    most SCAN_MAX_GAP_MS (25 ms, ui/shell/shortcuts/scanBurst.ts) after the
//    one before, and hands the code to the page (useScanHandler).
// 3. line: the Enter's frame draws the cart line and the emptied field alone.
// 4. tabs: the first task after that frame (useAfterFrame: a frame, or
//    100 ms when none comes, ui/shell/useAfterFrame.ts).
// 5. panel: once no key has come for PANEL_PAUSE_MS, in the first task after
//    a frame (useDrawnAfterScan).
// 6. autosave: AUTOSAVE_DELAY_MS after the order's last change (draftSaver).
// 7. read again: after a checkout, the catalogue is read again once no key
//    has come for QUIET_MS (useSaleCatalogue).
//
// Pauses of the shell the counter also meets, kept there because every page
// shares them: the money field's reading in words (MoneyInput), a picture
// asked for once its row has stayed in sight (pictures.tsx), the print's
// render delay (printPage.ts) and the toast's life (`TOAST_MS`, Notices.tsx).

/**
 * How long the results wait after a change of the search text. A scanner
 * types its digits a few ms apart and ends with Enter, which adds the
 * product: its intermediate texts are never searched nor drawn. A person
 * sees the results one frame or two after a key.
 */
export const RESULTS_PAUSE_MS = 30;

/**
 * For this long after the page emptied the field (a scan added its line),
 * the results wait AFTER_CLEAR_PAUSE_MS, counted from the first task after
 * the key's frame: the next scan's digits come at once, while the page
 * draws the line, and they reached it more than 30 ms apart (up to 100 ms
 * under load), so the results of its first digit (nearly every product)
 * were drawn in the middle of the scan and held its keys back.
 */
export const AFTER_CLEAR_MS = 300;
export const AFTER_CLEAR_PAUSE_MS = 150;

/**
 * How long no key must come before the checkout panel is drawn with the
 * scans: drawn beside the echo of the next scan's digits it repainted the
 * whole window; a pause of the keys' arrival under load drew it mid-burst.
 */
export const PANEL_PAUSE_MS = 100;

/**
 * How long the counter waits after a key in the order's texts before it is
 * drawn with them: only the field (and the balance, through subscribe) is
 * drawn per key, not the whole counter.
 */
export const TEXT_PAUSE_MS = 250;

/** The automatic save of an open order after its last change: one save for a run of keys; a page switch, the close and an update flush what waits. */
export const AUTOSAVE_DELAY_MS = 450;

/** How long the counter must have had no key before the list is read again after a sale. */
export const QUIET_MS = 1500;
