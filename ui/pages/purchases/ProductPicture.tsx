import { usePictureUrl } from "../../shell/pictures/pictures";
import type { PurchaseProduct } from "../../shell/records";

/** The cover picture once it is read, else the emoji, else a box. */
export function ProductPicture({ product }: { product: Pick<PurchaseProduct, "emoji" | "coverImageId"> | undefined }) {
  const url = usePictureUrl(product?.coverImageId ?? undefined);
  if (url) return <img className="purchase-picture" src={url} alt="" />;
  return (
    <span className="purchase-picture purchase-picture-emoji" aria-hidden="true">
      {product?.emoji || "📦"}
    </span>
  );
}
