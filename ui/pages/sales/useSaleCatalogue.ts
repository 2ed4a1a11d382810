// The products for sale with their cover pictures, the units and the shop's
// settings, as loaded when the page mounts.
import { useCallback, useEffect, useRef, useState } from "react";
import type { AppSettings } from "../../shell/records";
import { listSaleProducts, readProductImage, readSettings } from "./commands";
import type { ShownProduct } from "./records";

function pictureUrl(bytes: number[], mimeType: string): string {
  return URL.createObjectURL(new Blob([new Uint8Array(bytes)], { type: mimeType }));
}

export function useSaleCatalogue() {
  const [products, setProducts] = useState<ShownProduct[]>([]);
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [qrUrl, setQrUrl] = useState<string | null>(null);
  const urls = useRef(new Set<string>());
  const mounted = useRef(true);

  const keep = (url: string) => {
    urls.current.add(url);
    return url;
  };

  /** The products for sale with every cover picture read at once. */
  const loadProducts = useCallback(async () => {
    const list = await listSaleProducts();
    const shown = await Promise.all(
      list.map(async (product): Promise<ShownProduct> => {
        if (product.coverImageId === null) return product;
        const image = await readProductImage(product.coverImageId);
        return { ...product, pictureUrl: keep(pictureUrl(image.bytes, image.mimeType)) };
      }),
    );
    if (mounted.current) setProducts(shown);
    return shown;
  }, []);

  useEffect(() => {
    mounted.current = true;
    readSettings().then(
      (loaded) => {
        if (!mounted.current) return;
        setSettings(loaded);
        if (loaded.qrImageBytes?.length && loaded.qrImageMimeType)
          setQrUrl(keep(pictureUrl(loaded.qrImageBytes, loaded.qrImageMimeType)));
      },
      () => undefined, // no settings: the page works without them
    );
    const made = urls.current;
    return () => {
      mounted.current = false;
      for (const url of made) URL.revokeObjectURL(url);
      made.clear();
    };
  }, []);

  return { products, settings, qrUrl, loadProducts };
}
