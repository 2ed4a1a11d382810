// Pictures of the products on screen, read through a loader that keeps a few
// reads running at a time and releases every address when the page closes.
import { useEffect, useMemo, useState } from "react";
import type { ProductImageData } from "../../shell/records";
import { readProductImage } from "./commands";
import { createPictureLoader, type PictureLoader } from "./pictures";

const makeUrl = (data: ProductImageData) =>
  URL.createObjectURL(new Blob([new Uint8Array(data.bytes)], { type: data.mimeType }));

export function useProductPictures(wanted: readonly number[]) {
  const [version, setVersion] = useState(0);
  const [loader, setLoader] = useState<PictureLoader | null>(null);
  useEffect(() => {
    const made = createPictureLoader({
      read: readProductImage,
      makeUrl,
      releaseUrl: (url) => URL.revokeObjectURL(url),
      onChange: () => setVersion((v) => v + 1),
    });
    setLoader(made);
    return () => made.dispose();
  }, []);

  const key = wanted.join(",");
  useEffect(() => {
    loader?.want(key === "" ? [] : key.split(",").map(Number));
  }, [loader, key]);

  // A new version (a picture loaded or failed) gives a new lookup, so the rows that show it draw again.
  return useMemo(() => {
    void version;
    return (imageId: number | null) => {
      if (imageId === null || !loader) return null;
      const state = loader.stateOf(imageId);
      return state?.status === "loaded" ? state.url : null;
    };
  }, [loader, version]);
}
