import type { PageId } from "../records";
import { SalesPage } from "../../pages/sales/SalesPage";
import { ProductsPage } from "../../pages/products/ProductsPage";
import { PurchasesPage } from "../../pages/purchases/PurchasesPage";
import { DebtsPage } from "../../pages/debts/DebtsPage";
import { TodayPage } from "../../pages/today/TodayPage";
import { ReportsPage } from "../../pages/reports/ReportsPage";
import { SettingsPage } from "../../pages/settings/SettingsPage";
import { WorkspacePage } from "../../pages/workspace/WorkspacePage";

interface Props {
  current: PageId;
  salesView: "checkout" | "history";
  /** Switches at once: used while the Sales page (the only flush) is not mounted. */
  showPage: (id: PageId, salesView?: "checkout" | "history") => void;
  navigateTo: (id: PageId) => void;
  onOpenHelp: () => void;
  onOpenUpdateSettings: () => void;
  onOpenBackupSettings: () => void;
  onOpenBackupFolder: () => void;
  onStoreNameChange: (name: string) => void;
}

/** Only the current page is mounted; leaving a page unmounts it. */
export function CurrentPage(props: Props) {
  const openSalesHistory = () => props.showPage("sales", "history");
  const openProducts = () => props.showPage("products");
  switch (props.current) {
    case "sales":
      return <SalesPage initialView={props.salesView} />;
    case "products":
      return <ProductsPage />;
    case "purchases":
      return <PurchasesPage onOpenProducts={openProducts} />;
    case "debts":
      return <DebtsPage />;
    case "today":
      return <TodayPage onOpenSalesHistory={openSalesHistory} onOpenProducts={openProducts} />;
    case "reports":
      return <ReportsPage onOpenSalesHistory={openSalesHistory} />;
    case "settings":
      return <SettingsPage onStoreNameChange={props.onStoreNameChange} />;
    default:
      return (
        <WorkspacePage
          onNavigate={props.navigateTo}
          onOpenHelp={props.onOpenHelp}
          onOpenUpdateSettings={props.onOpenUpdateSettings}
          onOpenBackupSettings={props.onOpenBackupSettings}
          onOpenBackupFolder={props.onOpenBackupFolder}
        />
      );
  }
}
