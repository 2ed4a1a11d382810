import { invokeCommand } from "../../shell/invoke";
import type { ReportFilter } from "../../shell/records";

export const loadReport = (filter: ReportFilter) => invokeCommand("report_summary", { filter });
