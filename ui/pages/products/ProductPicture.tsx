// A product's cover on a card or in the form's preview: the emoji (or the
// form's icon) until the picture has arrived, and for good when it fails.
import type { ReactNode } from "react";
import { usePictureUrl } from "../../shell/pictures/pictures";

interface Props {
  imageId: number | undefined;
  /** A new file's own address, shown at once. */
  url?: string;
  placeholder: ReactNode;
  alt: string;
  className?: string;
}

export function ProductPicture({ imageId, url, placeholder, alt, className }: Props) {
  const stored = usePictureUrl(url === undefined ? imageId : undefined);
  const shown = url ?? stored;
  return (
    <span className={["product-picture", className].filter(Boolean).join(" ")}>
      {shown ? <img src={shown} alt={alt} draggable={false} /> : <span className="product-picture__placeholder" aria-hidden="true">{placeholder}</span>}
    </span>
  );
}
