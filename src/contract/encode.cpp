/*
 * Turns one record into its JSON text through value_to_json, which writes it by the record's
 * serialize and returns an error instead of text once the writer has noted a failure. No
 * MarkedArrays is handed over, so a record's byte arrays are not set aside for the caller.
 */
#include "contract/encode.h"

Result<std::string> product_to_json(Product record) { return value_to_json(record); }
Result<std::string> product_image_data_to_json(ProductImageData record) { return value_to_json(record); }
Result<std::string> sale_order_to_json(SaleOrder record) { return value_to_json(record); }
Result<std::string> purchase_receipt_to_json(PurchaseReceipt record) { return value_to_json(record); }
Result<std::string> debt_account_to_json(DebtAccount record) { return value_to_json(record); }
Result<std::string> debt_transaction_to_json(DebtTransaction record) { return value_to_json(record); }
Result<std::string> expense_to_json(Expense record) { return value_to_json(record); }
Result<std::string> backup_record_to_json(BackupRecord record) { return value_to_json(record); }
Result<std::string> today_dashboard_to_json(TodayDashboard record) { return value_to_json(record); }
Result<std::string> report_summary_to_json(ReportSummary record) { return value_to_json(record); }
Result<std::string> app_settings_to_json(AppSettings record) { return value_to_json(record); }
