// The products that can be received and their search index, read when the
// page opens and again after each stored receipt. Pictures are not part of
// this load. The last list read is kept for the window's life with the
// program's version of it: a load asks for the version first and reads the
// list only when it moved, so the page always shows what the database holds
// (changes made outside the window too) and a visit with nothing changed
// skips the 10 MB reply, its parsing and its index (docs/decisions/0012).
import { useCallback, useEffect, useRef, useState } from "react";
import type { PurchaseProduct } from "../../shell/records";
import { listPurchaseProducts, readPurchaseProductsVersion } from "./commands";
import { buildProductIndex, type ProductIndex } from "./receipt";

export interface PurchaseCatalogue {
  products: readonly PurchaseProduct[];
  index: ProductIndex;
  byId: ReadonlyMap<number, PurchaseProduct>;
}

export function makePurchaseCatalogue(products: readonly PurchaseProduct[]): PurchaseCatalogue {
  return { products, index: buildProductIndex(products), byId: new Map(products.map((p) => [p.id, p])) };
}

const EMPTY = makePurchaseCatalogue([]);

let kept: { version: string; catalogue: PurchaseCatalogue } | null = null;

/**
 * The catalogue as the database holds it now. The version is read before
 * the list: a change between the two leaves a newer list under an older
 * version, which the next load reads again.
 */
export async function loadPurchaseCatalogue(): Promise<PurchaseCatalogue> {
  const version = await readPurchaseProductsVersion();
  if (kept?.version === version) return kept.catalogue;
  const catalogue = makePurchaseCatalogue(await listPurchaseProducts());
  kept = { version, catalogue };
  return catalogue;
}

/** For the page tests: a window that has read no list yet. */
export function forgetPurchaseCatalogue(): void {
  kept = null;
}

export function usePurchaseCatalogue() {
  const [catalogue, setCatalogue] = useState<PurchaseCatalogue>(EMPTY);
  const [loading, setLoading] = useState(true);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  /** Replaces the catalogue; a failure rejects and leaves it as it was. */
  const reload = useCallback(async () => {
    setLoading(true);
    try {
      const loaded = await loadPurchaseCatalogue();
      if (mounted.current) setCatalogue(loaded);
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);

  return { ...catalogue, loading, reload };
}
