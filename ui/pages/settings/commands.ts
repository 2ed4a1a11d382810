import { invokeCommand } from "../../shell/invoke";
import type { PrinterSettingsInput, QrSettingsInput, StoreSettingsInput } from "../../shell/records";

export const getSettings = () => invokeCommand("settings_get");
export const saveStoreSettings = (input: StoreSettingsInput) => invokeCommand("settings_store_update", { input });
export const savePrinterSettings = (input: PrinterSettingsInput) => invokeCommand("settings_printer_update", { input });
export const saveQrSettings = (input: QrSettingsInput) => invokeCommand("settings_qr_update", { input });
