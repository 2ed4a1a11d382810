// The JSON form of the result records: compact, every member always written
// in its fixed order, camelCase keys, an absent optional value as null.
#pragma once

#include "contract/json_writer.h"
#include "contract/records.h"
#include "lib/error.h"

#include <string>

// Record writers: append exactly the record's object to the buffer. A failure
// (a text that is not UTF-8) is kept in the writer.
void serialize_product_conversion_unit(ProductConversionUnit const& record, JsonWriter& out);
void serialize_product_image(ProductImage const& record, JsonWriter& out);
void serialize_product_image_data(ProductImageData const& record, JsonWriter& out);
void serialize_product(Product const& record, JsonWriter& out);
void serialize_sale_product(SaleProduct const& record, JsonWriter& out);
void serialize_sale_draft_item(SaleDraftItem const& record, JsonWriter& out);
void serialize_sale_draft(SaleDraft const& record, JsonWriter& out);
void serialize_sale_order_item(SaleOrderItem const& record, JsonWriter& out);
void serialize_sale_order(SaleOrder const& record, JsonWriter& out);
void serialize_sale_order_summary(SaleOrderSummary const& record, JsonWriter& out);
void serialize_purchase_product(PurchaseProduct const& record, JsonWriter& out);
void serialize_purchase_receipt_item(PurchaseReceiptItem const& record, JsonWriter& out);
void serialize_purchase_receipt(PurchaseReceipt const& record, JsonWriter& out);
void serialize_purchase_receipt_summary(PurchaseReceiptSummary const& record, JsonWriter& out);
void serialize_debt_account(DebtAccount const& record, JsonWriter& out);
void serialize_debt_transaction(DebtTransaction const& record, JsonWriter& out);
void serialize_recent_order(RecentOrder const& record, JsonWriter& out);
void serialize_stock_alert_product(StockAlertProduct const& record, JsonWriter& out);
void serialize_expense(Expense const& record, JsonWriter& out);
void serialize_backup_record(BackupRecord const& record, JsonWriter& out);
void serialize_today_dashboard(TodayDashboard const& record, JsonWriter& out);
void serialize_report_day(ReportDay const& record, JsonWriter& out);
void serialize_report_summary(ReportSummary const& record, JsonWriter& out);
void serialize_app_settings(AppSettings const& record, JsonWriter& out);

// One overload set over the writers, for the generic reply steps.
inline void serialize(ProductConversionUnit const& r, JsonWriter& w) { serialize_product_conversion_unit(r, w); }
inline void serialize(ProductImage const& r, JsonWriter& w) { serialize_product_image(r, w); }
inline void serialize(ProductImageData const& r, JsonWriter& w) { serialize_product_image_data(r, w); }
inline void serialize(Product const& r, JsonWriter& w) { serialize_product(r, w); }
inline void serialize(SaleProduct const& r, JsonWriter& w) { serialize_sale_product(r, w); }
inline void serialize(SaleDraftItem const& r, JsonWriter& w) { serialize_sale_draft_item(r, w); }
inline void serialize(SaleDraft const& r, JsonWriter& w) { serialize_sale_draft(r, w); }
inline void serialize(SaleOrderItem const& r, JsonWriter& w) { serialize_sale_order_item(r, w); }
inline void serialize(SaleOrder const& r, JsonWriter& w) { serialize_sale_order(r, w); }
inline void serialize(SaleOrderSummary const& r, JsonWriter& w) { serialize_sale_order_summary(r, w); }
inline void serialize(PurchaseProduct const& r, JsonWriter& w) { serialize_purchase_product(r, w); }
inline void serialize(PurchaseReceiptItem const& r, JsonWriter& w) { serialize_purchase_receipt_item(r, w); }
inline void serialize(PurchaseReceipt const& r, JsonWriter& w) { serialize_purchase_receipt(r, w); }
inline void serialize(PurchaseReceiptSummary const& r, JsonWriter& w) { serialize_purchase_receipt_summary(r, w); }
inline void serialize(DebtAccount const& r, JsonWriter& w) { serialize_debt_account(r, w); }
inline void serialize(DebtTransaction const& r, JsonWriter& w) { serialize_debt_transaction(r, w); }
inline void serialize(RecentOrder const& r, JsonWriter& w) { serialize_recent_order(r, w); }
inline void serialize(StockAlertProduct const& r, JsonWriter& w) { serialize_stock_alert_product(r, w); }
inline void serialize(Expense const& r, JsonWriter& w) { serialize_expense(r, w); }
inline void serialize(BackupRecord const& r, JsonWriter& w) { serialize_backup_record(r, w); }
inline void serialize(TodayDashboard const& r, JsonWriter& w) { serialize_today_dashboard(r, w); }
inline void serialize(ReportDay const& r, JsonWriter& w) { serialize_report_day(r, w); }
inline void serialize(ReportSummary const& r, JsonWriter& w) { serialize_report_summary(r, w); }
inline void serialize(AppSettings const& r, JsonWriter& w) { serialize_app_settings(r, w); }
inline void serialize(std::string const& r, JsonWriter& w) { w.text(r); }  // unit names

// Result encoders: a new buffer, the record's object, the finished text; an
// error carries the writer's message.
Result<std::string> product_to_json(Product record);
Result<std::string> product_image_data_to_json(ProductImageData record);
Result<std::string> sale_order_to_json(SaleOrder record);
Result<std::string> purchase_receipt_to_json(PurchaseReceipt record);
Result<std::string> debt_account_to_json(DebtAccount record);
Result<std::string> debt_transaction_to_json(DebtTransaction record);
Result<std::string> expense_to_json(Expense record);
Result<std::string> backup_record_to_json(BackupRecord record);
Result<std::string> today_dashboard_to_json(TodayDashboard record);
Result<std::string> report_summary_to_json(ReportSummary record);
Result<std::string> app_settings_to_json(AppSettings record);

// Any record, or a list of records, through its writer.
template<typename T>
Result<std::string> value_to_json(T const& value)
{
    JsonWriter writer;
    serialize(value, writer);
    if (writer.failure())
        return internal(*writer.failure());
    return writer.release();
}

template<typename T>
Result<std::string> list_to_json(std::vector<T> const& list)
{
    JsonWriter writer;
    writer.begin_array();
    for (auto const& element : list)
        serialize(element, writer);
    writer.end_array();
    if (writer.failure())
        return internal(*writer.failure());
    return writer.release();
}
