// The products that can be received, loaded when the page opens and again
// after each stored receipt. Pictures are not part of this load.
import { useCallback, useEffect, useRef, useState } from "react";
import type { PurchaseProduct } from "../../shell/records";
import { listPurchaseProducts } from "./commands";

export function usePurchaseCatalogue() {
  const [products, setProducts] = useState<PurchaseProduct[]>([]);
  const [loading, setLoading] = useState(true);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  /** Replaces the products; a failure rejects and leaves them as they were. */
  const reload = useCallback(async () => {
    setLoading(true);
    try {
      const list = await listPurchaseProducts();
      if (mounted.current) setProducts(list);
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);

  return { products, loading, reload };
}
