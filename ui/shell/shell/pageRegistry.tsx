// The one registry of the program's pages: navigation, heading, search box
// and the page component itself. Adding a page is one entry here (and its
// id in `PageId`); an id without an entry fails to compile. This is the only
// file of the shell that may import a page folder.
import type { ReactNode } from "react";
import {
  CalendarDays,
  ChartColumn,
  LayoutDashboard,
  Package,
  PackagePlus,
  Settings,
  ShoppingCart,
  Users,
  type LucideIcon,
} from "lucide-react";
import type { PageId } from "../records";
import { DebtsPage } from "../../pages/debts/DebtsPage";
import { ProductsPage } from "../../pages/products/ProductsPage";
import { PurchasesPage } from "../../pages/purchases/PurchasesPage";
import { ReportsPage } from "../../pages/reports/ReportsPage";
import { SalesPage } from "../../pages/sales/SalesPage";
import { SettingsPage } from "../../pages/settings/SettingsPage";
import { TodayPage } from "../../pages/today/TodayPage";
import { WorkspacePage } from "../../pages/workspace/WorkspacePage";

export type SalesView = "checkout" | "history";

/** What the shell hands to the current page. */
export interface PageServices {
  /** The view the Sales page opens with. */
  salesView: SalesView;
  /** Switches at once: for the switches asked while the Sales page (the only flush) is not mounted. */
  showPage: (id: PageId, salesView?: SalesView) => void;
  /** Saves the open orders, then switches. */
  navigateTo: (id: PageId) => void;
  openHelp: () => void;
  openUpdateSettings: () => void;
  openBackupSettings: () => void;
  openBackupFolder: () => void;
  setStoreName: (name: string) => void;
}

/** The top bar's search box: a button that focuses the page's own field, or a status box. */
export type SearchBox =
  | { kind: "button"; text: string; targetId: string }
  | { kind: "box"; text: string; label: string; keyLabel?: string };

export interface PageEntry {
  /** The navigation label, the heading and the shortcut help's context. */
  title: string;
  subtitle: string;
  shortcut: string;
  glyph: LucideIcon;
  /** The sidebar draws a divider between the main pages and the tools. */
  group: "main" | "tools";
  search: SearchBox;
  /** The page, mounted only while it is current. */
  render: (shell: PageServices) => ReactNode;
}

const OFFLINE_STATUS = "Trạng thái dữ liệu offline";
const FIGURES_FROM_THIS_COMPUTER = "Số liệu được tổng hợp trực tiếp từ dữ liệu trên máy";

/** In the order of the navigation. */
export const PAGE_REGISTRY: Record<PageId, PageEntry> = {
  sales: {
    title: "Bán hàng",
    subtitle: "Quét hàng, nhận tiền và hoàn tất đơn nhanh",
    shortcut: "Ctrl+1",
    glyph: ShoppingCart,
    group: "main",
    search: { kind: "button", text: "Quét mã hoặc tìm hàng để bán...", targetId: "sales-product-search" },
    render: (shell) => <SalesPage initialView={shell.salesView} />,
  },
  products: {
    title: "Hàng hóa",
    subtitle: "Quản lý sản phẩm, giá bán và số lượng còn lại",
    shortcut: "Ctrl+2",
    glyph: Package,
    group: "main",
    search: { kind: "button", text: "Tìm tên, mã hàng, mã vạch...", targetId: "product-keyword" },
    render: () => <ProductsPage />,
  },
  purchases: {
    title: "Nhập hàng",
    subtitle: "Ghi nhận hàng về, tăng tồn kho và theo dõi tiền nhập",
    shortcut: "Ctrl+3",
    glyph: PackagePlus,
    group: "main",
    search: { kind: "button", text: "Quét mã hoặc tìm hàng để nhập...", targetId: "purchase-product-search" },
    render: (shell) => <PurchasesPage onOpenProducts={() => shell.showPage("products")} />,
  },
  debts: {
    title: "Sổ nợ",
    subtitle: "Theo dõi tiền khách còn thiếu và tiền cửa hàng còn phải trả",
    shortcut: "Ctrl+4",
    glyph: Users,
    group: "main",
    search: { kind: "button", text: "Tìm tên, số điện thoại trong sổ nợ...", targetId: "debt-account-search" },
    render: () => <DebtsPage />,
  },
  today: {
    title: "Hôm nay",
    subtitle: "Doanh thu, khoản chi, tồn kho và an toàn dữ liệu trong ngày",
    shortcut: "Ctrl+5",
    glyph: CalendarDays,
    group: "main",
    search: { kind: "box", text: FIGURES_FROM_THIS_COMPUTER, label: OFFLINE_STATUS },
    render: (shell) => (
      <TodayPage
        onOpenSalesHistory={() => shell.showPage("sales", "history")}
        onOpenProducts={() => shell.showPage("products")}
      />
    ),
  },
  reports: {
    title: "Báo cáo",
    subtitle: "Tổng hợp doanh thu, tiền đã thu, ghi nợ và lãi theo kỳ",
    shortcut: "Ctrl+6",
    glyph: ChartColumn,
    group: "main",
    search: { kind: "box", text: FIGURES_FROM_THIS_COMPUTER, label: OFFLINE_STATUS },
    render: (shell) => <ReportsPage onOpenSalesHistory={() => shell.showPage("sales", "history")} />,
  },
  workspace: {
    title: "Bàn làm việc",
    subtitle: "Tổng quan nhanh, quy trình sử dụng và lối tắt trong ngày",
    shortcut: "Ctrl+7",
    glyph: LayoutDashboard,
    group: "tools",
    search: {
      kind: "box",
      text: "Tổng quan bàn làm việc, quy trình và trạng thái...",
      label: "Tìm nhanh trên bàn làm việc",
      keyLabel: "F2",
    },
    render: (shell) => (
      <WorkspacePage
        onNavigate={shell.navigateTo}
        onOpenHelp={shell.openHelp}
        onOpenUpdateSettings={shell.openUpdateSettings}
        onOpenBackupSettings={shell.openBackupSettings}
        onOpenBackupFolder={shell.openBackupFolder}
      />
    ),
  },
  settings: {
    title: "Cài đặt",
    subtitle: "Thông tin cửa hàng, máy in, QR chuyển khoản và an toàn dữ liệu",
    shortcut: "Ctrl+,",
    glyph: Settings,
    group: "tools",
    search: { kind: "box", text: "Thiết lập được lưu cục bộ và hoạt động không cần Internet", label: OFFLINE_STATUS },
    render: (shell) => <SettingsPage onStoreNameChange={shell.setStoreName} />,
  },
};

export interface PageInfo extends PageEntry {
  id: PageId;
}

/** The pages in the order of the navigation. */
export const PAGES: readonly PageInfo[] = (Object.keys(PAGE_REGISTRY) as PageId[]).map((id) => ({
  id,
  ...PAGE_REGISTRY[id],
}));
