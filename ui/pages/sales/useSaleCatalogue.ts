// The products for sale, the units and the shop's settings. The products and
// their search index are kept for the life of the window (see
// saleCatalogueCache); settings are read on every visit. Product pictures
// are not read here: a tile or a row reads its own through the page's
// picture cache while it is on screen.
import { useCallback, useEffect, useRef, useState } from "react";
import type { AppSettings } from "../../shell/records";
import { useKeyEntry } from "../../shell/shortcuts/ShortcutProvider";
import { catalogueSource } from "./catalogueSource";
import { readSettings } from "./commands";
import type { ShownProduct } from "./records";
import { makeCatalogue, type Catalogue, type SoldLine } from "./saleCatalogue";
import { SaleCatalogueCache } from "./saleCatalogueCache";
import { shownPicture } from "../../shell/pictures/pictureSize";
import { QUIET_MS } from "./timing";

const kept = new SaleCatalogueCache(catalogueSource());
const NONE = makeCatalogue<ShownProduct>([]);

export function useSaleCatalogue() {
  // A visit starts with the kept catalogue, current or not: no wait, no new index.
  const [catalogue, setCatalogue] = useState<Catalogue<ShownProduct>>(() => kept.held() ?? NONE);
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [qrUrl, setQrUrl] = useState<string | null>(null);
  const mounted = useRef(true);

  const show = useCallback((next: Catalogue<ShownProduct> | null) => {
    if (next && mounted.current) setCatalogue(next);
    return next;
  }, []);
  /** The catalogue as the database holds it: the kept one while current, else loaded again. */
  const loadProducts = useCallback(async () => show(await kept.catalogue()), [show]);
  /** Read again even while current: a check, off the page's thread, that the stock shown is the stock stored. */
  const reloadProducts = useCallback(async () => show(await kept.reload()), [show]);
  /** A completed sale's lines, counted out of the stock shown at once. */
  const applySale = useCallback((lines: readonly SoldLine[], changesBefore: number) => show(kept.applySale(lines, changesBefore)), [show]);

  // The program reads the list on the thread that also takes the window's
  // keys (150 ms at 50,000 products): a reading made while the next customer
  // is scanned would hold the scan back. So it waits until no key has come
  // for a moment.
  const quiet = useRef<{ timer: ReturnType<typeof setTimeout> | null; failed: (failure: unknown) => void } | null>(null);
  const reloadWhenQuiet = useCallback(
    (failed: (failure: unknown) => void) => {
      const wait = (quiet.current ??= { timer: null, failed });
      wait.failed = failed;
      if (wait.timer !== null) clearTimeout(wait.timer);
      wait.timer = setTimeout(() => {
        quiet.current = null;
        reloadProducts().catch((failure) => mounted.current && failed(failure));
      }, QUIET_MS);
    },
    [reloadProducts],
  );
  useKeyEntry(() => {
    if (quiet.current) reloadWhenQuiet(quiet.current.failed);
  });
  useEffect(
    () => () => {
      if (quiet.current && quiet.current.timer !== null) clearTimeout(quiet.current.timer);
      quiet.current = null;
    },
    [],
  );

  useEffect(() => {
    mounted.current = true;
    let made: string | null = null;
    readSettings().then(
      (loaded) => {
        if (!mounted.current) return;
        setSettings(loaded);
        if (loaded.qrImageBytes?.length && loaded.qrImageMimeType) {
          void shownPicture(loaded.qrImageBytes, loaded.qrImageMimeType).then((shown) => {
            if (!mounted.current || !shown) return;
            made = URL.createObjectURL(shown);
            setQrUrl(made);
          });
        }
      },
      () => undefined, // no settings: the page works without them
    );
    return () => {
      mounted.current = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, []);

  return {
    products: catalogue.products,
    productsById: catalogue.byId,
    searchIndex: catalogue.index,
    /** A catalogue was loaded before this visit: the counter can show at once. */
    held: kept.held() !== null,
    settings,
    qrUrl,
    loadProducts,
    reloadProducts,
    reloadWhenQuiet,
    applySale,
  };
}
