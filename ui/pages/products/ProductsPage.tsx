import { FrameSearch, PageFrame } from "../PageFrame";

export function ProductsPage() {
  return (
    <PageFrame page="products" title="Danh sách hàng hóa">
      <FrameSearch id="product-keyword" placeholder="Tìm tên, mã hàng, mã vạch..." />
    </PageFrame>
  );
}
