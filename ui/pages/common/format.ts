// The end-of-day pages' formats (Today, Reports, Workspace, the Settings
// backup screens): money in "₫", counts grouped, stamps as the shell reads them.
import { formatNumber } from "../../shell/inputs/amount";
import { formatMoneyIn } from "../../shell/format";

export { formatDate, formatDateTime, formatTimeOfDay, readTimestamp } from "../../shell/format";

export const formatMoney = (amount: number) => formatMoneyIn(amount, "₫");

export const formatCount = formatNumber;
