// The products for sale, the units and the shop's settings. The products and
// their search index are kept for the life of the window (see
// useSaleCatalogueCache); settings are read on every visit. Product pictures
// are not read here: a tile or a row reads its own through the page's
// picture cache while it is on screen.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { AppSettings } from "../../shell/records";
import { listSaleProducts, readSettings } from "./commands";
import type { ShownProduct } from "./records";
import { SaleCatalogueCache } from "./useSaleCatalogueCache";

const kept = new SaleCatalogueCache(listSaleProducts);

export function useSaleCatalogue() {
  // A visit with nothing changed starts with the kept list: no wait, no new index.
  const [products, setProducts] = useState<ShownProduct[]>(() => kept.current() ?? []);
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [qrUrl, setQrUrl] = useState<string | null>(null);
  const mounted = useRef(true);

  const loadProducts = useCallback(async () => {
    const list = await kept.products();
    if (mounted.current) setProducts(list);
    return list;
  }, []);

  const searchIndex = useMemo(() => kept.searchIndex(products), [products]);

  useEffect(() => {
    mounted.current = true;
    let made: string | null = null;
    readSettings().then(
      (loaded) => {
        if (!mounted.current) return;
        setSettings(loaded);
        if (loaded.qrImageBytes?.length && loaded.qrImageMimeType) {
          made = URL.createObjectURL(new Blob([loaded.qrImageBytes as BlobPart], { type: loaded.qrImageMimeType }));
          setQrUrl(made);
        }
      },
      () => undefined, // no settings: the page works without them
    );
    return () => {
      mounted.current = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, []);

  return { products, settings, qrUrl, loadProducts, searchIndex };
}
