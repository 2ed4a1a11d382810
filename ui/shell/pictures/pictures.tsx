// A page's one picture cache, made when the page mounts and emptied when it
// leaves, and the hook with which a tile, a row or a form shows one picture:
// only the pictures on screen are read, a few at a time.
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { invokeCommand } from "../invoke";
import { PictureCache, type PictureState } from "./pictureCache";
import { shownPicture } from "./pictureSize";

const PictureContext = createContext<PictureCache | null>(null);

// A picture larger than it is shown is drawn smaller once; one the page
// must not decode ends as the placeholder, the product's emoji.
async function readProductImage(imageId: number): Promise<Blob> {
  const picture = await invokeCommand("product_image_read", { imageId });
  const shown = await shownPicture(picture.bytes, picture.mimeType);
  if (!shown) throw new Error("picture not shown");
  return shown;
}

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

/**
 * Cards that only flash by (while a keyword is typed or pages are skipped)
 * ask for nothing: a picture not yet held is asked for once its card has
 * stayed on screen this long.
 */
const SETTLE_MS = 120;

/** The address of a stored picture, or null while it loads, when it failed or when there is none. */
export function usePictureUrl(id: number | undefined): string | null {
  const cache = useContext(PictureContext);
  const [state, setState] = useState<{ id: number; picture: PictureState } | null>(null);
  useEffect(() => {
    if (!cache || id === undefined) return;
    const listen = (picture: PictureState) => setState({ id, picture });
    if (cache.peek(id)?.status === "ready") return cache.watch(id, listen);
    let stop: (() => void) | undefined;
    const timer = setTimeout(() => (stop = cache.watch(id, listen)), SETTLE_MS);
    return () => {
      clearTimeout(timer);
      stop?.();
    };
  }, [cache, id]);
  if (id === undefined || !state || state.id !== id || state.picture.status !== "ready") return null;
  return state.picture.url;
}
