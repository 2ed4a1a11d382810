// A function that keeps its identity across renders and always calls the
// latest one given: a memoised child is not drawn again because its parent's
// callbacks are new closures each render.
import { useCallback, useLayoutEffect, useRef } from "react";

export function useLatest<A extends unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  const latest = useRef(fn);
  useLayoutEffect(() => {
    latest.current = fn;
  });
  return useCallback((...args: A) => latest.current(...args), []);
}
