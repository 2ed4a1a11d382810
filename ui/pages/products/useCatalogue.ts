// The catalogue and the units, read at mount; `reload` reads the list again
// after a change and answers whether it could.
import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { errorMessageOf } from "../../shell/invoke";
import type { Product } from "../../shell/records";
import { listProducts, listUnits } from "./commands";

export function useCatalogue(onError: (message: string) => void) {
  const [products, setProducts] = useState<Product[]>([]);
  const [units, setUnits] = useState<string[]>([]);
  const [loading, setLoading] = useState(true);
  const mounted = useRef(true);

  // Asked for before the loading view is first painted: a passive effect
  // would wait for that paint, which costs a large window tens of ms.
  useLayoutEffect(() => {
    mounted.current = true;
    Promise.all([listProducts(), listUnits()]).then(
      ([list, names]) => {
        if (!mounted.current) return;
        setProducts(list);
        setUnits(names);
      },
      (failure: unknown) => mounted.current && onError(errorMessageOf(failure)),
    ).finally(() => mounted.current && setLoading(false));
    return () => {
      mounted.current = false;
    };
    // Read once per visit; `onError` is the page's setter.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  /** Reads the list again; rejects with the failure so each caller shows it where it belongs. */
  const reload = useCallback(async () => {
    const list = await listProducts();
    if (mounted.current) setProducts(list);
  }, []);

  return { products, units, setUnits, loading, reload };
}
