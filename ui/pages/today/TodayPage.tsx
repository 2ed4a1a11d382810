import { PageFrame } from "../PageFrame";

export interface TodayPageProps {
  onOpenSalesHistory: () => void;
  onOpenProducts: () => void;
}

export function TodayPage(_props: TodayPageProps) {
  return <PageFrame page="today" title="Tình hình hôm nay" />;
}
