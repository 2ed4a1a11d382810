import { PageFrame } from "../PageFrame";

export interface ReportsPageProps {
  onOpenSalesHistory: () => void;
}

export function ReportsPage(_props: ReportsPageProps) {
  return <PageFrame page="reports" title="Báo cáo theo kỳ" />;
}
