import { usePictureUrl } from "../../shell/pictures/pictures";
import type { ShownProduct } from "./records";

/** The cover picture once it is read, else the emoji, else a box. */
export function ProductPicture({ product }: { product: ShownProduct }) {
  const url = usePictureUrl(product.coverImageId ?? undefined);
  if (url) return <img className="sales-product-picture" src={url} alt="" />;
  return (
    <span className="sales-product-picture sales-product-emoji" aria-hidden="true">
      {product.emoji || "📦"}
    </span>
  );
}
