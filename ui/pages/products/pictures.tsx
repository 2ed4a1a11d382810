// The page's one picture cache, made when the page mounts and emptied when
// it leaves, and the hook with which a card or the form shows one picture.
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { readProductImage } from "./commands";
import { PictureCache, type PictureState } from "./pictureCache";

const PictureContext = createContext<PictureCache | null>(null);

export function PictureProvider({ children }: { children: ReactNode }) {
  const [cache, setCache] = useState<PictureCache | null>(null);
  useEffect(() => {
    // Made inside the effect, so a second mount in strict mode gets a fresh cache.
    const made = new PictureCache({ load: readProductImage });
    setCache(made);
    return () => made.dispose();
  }, []);
  return <PictureContext.Provider value={cache}>{children}</PictureContext.Provider>;
}

/** The address of a stored picture, or null while it loads, when it failed or when there is none. */
export function usePictureUrl(id: number | undefined): string | null {
  const cache = useContext(PictureContext);
  const [state, setState] = useState<{ id: number; picture: PictureState } | null>(null);
  useEffect(() => {
    if (!cache || id === undefined) return;
    return cache.watch(id, (picture) => setState({ id, picture }));
  }, [cache, id]);
  if (id === undefined || !state || state.id !== id || state.picture.status !== "ready") return null;
  return state.picture.url;
}
