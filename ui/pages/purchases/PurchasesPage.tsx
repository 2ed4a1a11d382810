import { FrameSearch, PageFrame } from "../PageFrame";

export interface PurchasesPageProps {
  onOpenProducts: () => void;
}

export function PurchasesPage(_props: PurchasesPageProps) {
  return (
    <PageFrame page="purchases" title="Phiếu nhập hàng">
      <FrameSearch id="purchase-product-search" placeholder="Quét mã hoặc tìm hàng để nhập..." />
    </PageFrame>
  );
}
