import type { PageId } from "../records";

export interface PageInfo {
  id: PageId;
  title: string;
  subtitle: string;
  shortcut: string;
}

/** The eight pages in the order of the navigation. */
export const PAGES: readonly PageInfo[] = [
  { id: "sales", title: "Bán hàng", subtitle: "Quét hàng, nhận tiền và hoàn tất đơn nhanh", shortcut: "Ctrl+1" },
  { id: "products", title: "Hàng hóa", subtitle: "Quản lý sản phẩm, giá bán và số lượng còn lại", shortcut: "Ctrl+2" },
  { id: "purchases", title: "Nhập hàng", subtitle: "Ghi nhận hàng về, tăng tồn kho và theo dõi tiền nhập", shortcut: "Ctrl+3" },
  { id: "debts", title: "Sổ nợ", subtitle: "Theo dõi tiền khách còn thiếu và tiền cửa hàng còn phải trả", shortcut: "Ctrl+4" },
  { id: "today", title: "Hôm nay", subtitle: "Doanh thu, khoản chi, tồn kho và an toàn dữ liệu trong ngày", shortcut: "Ctrl+5" },
  { id: "reports", title: "Báo cáo", subtitle: "Tổng hợp doanh thu, tiền đã thu, ghi nợ và lãi theo kỳ", shortcut: "Ctrl+6" },
  { id: "workspace", title: "Bàn làm việc", subtitle: "Tổng quan nhanh, quy trình sử dụng và lối tắt trong ngày", shortcut: "Ctrl+7" },
  { id: "settings", title: "Cài đặt", subtitle: "Thông tin cửa hàng, máy in, QR chuyển khoản và an toàn dữ liệu", shortcut: "Ctrl+," },
];

export function pageInfo(id: PageId): PageInfo {
  return PAGES.find((page) => page.id === id) ?? PAGES[6];
}

export type SearchBox =
  | { kind: "button"; text: string; targetId: string }
  | { kind: "box"; text: string; label: string; keyLabel?: string };

export const SEARCH_BOXES: Record<PageId, SearchBox> = {
  sales: { kind: "button", text: "Quét mã hoặc tìm hàng để bán...", targetId: "sales-product-search" },
  purchases: { kind: "button", text: "Quét mã hoặc tìm hàng để nhập...", targetId: "purchase-product-search" },
  debts: { kind: "button", text: "Tìm tên, số điện thoại trong sổ nợ...", targetId: "debt-account-search" },
  products: { kind: "button", text: "Tìm tên, mã hàng, mã vạch...", targetId: "product-keyword" },
  today: { kind: "box", text: "Số liệu được tổng hợp trực tiếp từ dữ liệu trên máy", label: "Trạng thái dữ liệu offline" },
  reports: { kind: "box", text: "Số liệu được tổng hợp trực tiếp từ dữ liệu trên máy", label: "Trạng thái dữ liệu offline" },
  settings: { kind: "box", text: "Thiết lập được lưu cục bộ và hoạt động không cần Internet", label: "Trạng thái dữ liệu offline" },
  workspace: { kind: "box", text: "Tổng quan bàn làm việc, quy trình và trạng thái...", label: "Tìm nhanh trên bàn làm việc", keyLabel: "F2" },
};
