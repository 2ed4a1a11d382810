// The products for sale, the units and the shop's settings, as loaded when
// the page mounts. Product pictures are not read here: a tile or a row reads
// its own through the page's picture cache while it is on screen.
import { useCallback, useEffect, useRef, useState } from "react";
import type { AppSettings } from "../../shell/records";
import { listSaleProducts, readSettings } from "./commands";
import type { ShownProduct } from "./records";

export function useSaleCatalogue() {
  const [products, setProducts] = useState<ShownProduct[]>([]);
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [qrUrl, setQrUrl] = useState<string | null>(null);
  const mounted = useRef(true);

  const loadProducts = useCallback(async () => {
    const list = await listSaleProducts();
    if (mounted.current) setProducts(list);
    return list;
  }, []);

  useEffect(() => {
    mounted.current = true;
    let made: string | null = null;
    readSettings().then(
      (loaded) => {
        if (!mounted.current) return;
        setSettings(loaded);
        if (loaded.qrImageBytes?.length && loaded.qrImageMimeType) {
          made = URL.createObjectURL(new Blob([new Uint8Array(loaded.qrImageBytes)], { type: loaded.qrImageMimeType }));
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

  return { products, settings, qrUrl, loadProducts };
}
