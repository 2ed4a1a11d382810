// The Today page's keyboard: its shortcuts over whether a dialog is open and
// what the page can do.
import type { ShortcutDefinition } from "../../shell/shortcuts/registry";

export interface TodayActions {
  openSalesHistory: () => void;
  openExpense: () => void;
  /** Both answer their promise: the key waits for it before it acts again. */
  print: () => unknown;
  refresh: () => unknown;
  closeDialog: () => void;
}

export function todayShortcuts({ noDialog, busy }: { noDialog: boolean; busy: boolean }, act: TodayActions): ShortcutDefinition[] {
  return [
    { id: "today-history", keys: "F2", label: "Mở lịch sử bán", section: "Hôm nay", enabled: noDialog, handler: act.openSalesHistory },
    { id: "today-expense", keys: "F3", label: "Ghi khoản chi", section: "Hôm nay", enabled: noDialog, handler: act.openExpense },
    { id: "today-print", keys: "F4", label: "In báo cáo cuối ngày", section: "Hôm nay", enabled: noDialog, handler: act.print },
    { id: "today-refresh", keys: "F5", label: "Làm mới số liệu", section: "Hôm nay", enabled: noDialog, handler: act.refresh },
    {
      id: "today-open",
      keys: "Enter",
      label: "Mở mục đang focus",
      section: "Hôm nay",
      enabled: noDialog,
      preventDefault: false,
      handler: (event) => {
        const target = event.target;
        if (target instanceof HTMLButtonElement) {
          event.preventDefault();
          target.click();
        }
      },
    },
    {
      id: "today-close",
      keys: "Esc",
      label: "Quay lại / đóng hộp thoại",
      section: "Hôm nay",
      enabled: !noDialog && !busy,
      allowInEditable: true,
      allowInDialog: true,
      priority: 150,
      handler: act.closeDialog,
    },
  ];
}
