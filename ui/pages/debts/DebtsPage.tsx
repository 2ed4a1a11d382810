import { FrameSearch, PageFrame } from "../PageFrame";

export function DebtsPage() {
  return (
    <PageFrame page="debts" title="Sổ nợ khách hàng và nhà cung cấp">
      <FrameSearch id="debt-account-search" placeholder="Tìm tên, số điện thoại trong sổ nợ..." />
    </PageFrame>
  );
}
