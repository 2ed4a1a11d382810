import type { ShownProduct } from "./records";

/** The cover picture, else the emoji, else a box. */
export function ProductPicture({ product }: { product: ShownProduct }) {
  if (product.pictureUrl) return <img className="sales-product-picture" src={product.pictureUrl} alt="" />;
  return (
    <span className="sales-product-picture sales-product-emoji" aria-hidden="true">
      {product.emoji || "📦"}
    </span>
  );
}
