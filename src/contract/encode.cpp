#include "contract/encode.h"

namespace {

template<typename T>
void write_list(JsonWriter& out, std::string_view key, std::vector<T> const& list)
{
    out.key(key);
    out.begin_array();
    for (auto const& element : list)
        serialize(element, out);
    out.end_array();
}

}

// Member order follows each record's declared order.

void serialize_product_conversion_unit(ProductConversionUnit const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("unit"); out.text(r.unit);
    out.key("factor"); out.integer(r.factor);
    out.key("salePrice"); out.integer(r.sale_price);
    out.end_object();
}

void serialize_product_image(ProductImage const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("mimeType"); out.text(r.mime_type);
    out.end_object();
}

void serialize_product_image_data(ProductImageData const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("mimeType"); out.text(r.mime_type);
    out.key("bytes"); out.bytes(r.bytes);
    out.end_object();
}

void serialize_product(Product const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("name"); out.text(r.name);
    out.key("code"); out.text(r.code);
    out.key("barcode"); out.text(r.barcode);
    out.key("salePrice"); out.integer(r.sale_price);
    out.key("latestCost"); out.integer(r.latest_cost);
    out.key("stock"); out.integer(r.stock);
    out.key("unit"); out.text(r.unit);
    out.key("lowStock"); out.integer(r.low_stock);
    out.key("status"); out.text(r.status);
    write_list(out, "conversionUnits", r.conversion_units);
    write_list(out, "images", r.images);
    out.key("coverImage"); out.unsigned_integer(r.cover_image);
    out.key("emoji"); out.text(r.emoji);
    out.end_object();
}

void serialize_sale_product(SaleProduct const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("name"); out.text(r.name);
    out.key("code"); out.text(r.code);
    out.key("barcode"); out.text(r.barcode);
    out.key("salePrice"); out.integer(r.sale_price);
    out.key("stock"); out.integer(r.stock);
    out.key("unit"); out.text(r.unit);
    out.key("emoji"); out.text(r.emoji);
    out.key("coverImageId"); out.optional_integer(r.cover_image_id);
    out.end_object();
}

void serialize_sale_draft_item(SaleDraftItem const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("productId"); out.integer(r.product_id);
    out.key("quantity"); out.integer(r.quantity);
    out.key("unitPrice"); out.integer(r.unit_price);
    out.end_object();
}

void serialize_sale_draft(SaleDraft const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.text(r.id);
    out.key("label"); out.text(r.label);
    out.key("customerName"); out.text(r.customer_name);
    out.key("customerPhone"); out.text(r.customer_phone);
    out.key("note"); out.text(r.note);
    out.key("paymentMethod"); out.text(r.payment_method);
    out.key("cashReceived"); out.integer(r.cash_received);
    write_list(out, "items", r.items);
    out.end_object();
}

void serialize_sale_order_item(SaleOrderItem const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("productId"); out.integer(r.product_id);
    out.key("productName"); out.text(r.product_name);
    out.key("productCode"); out.text(r.product_code);
    out.key("unit"); out.text(r.unit);
    out.key("quantity"); out.integer(r.quantity);
    out.key("unitPrice"); out.integer(r.unit_price);
    out.key("lineTotal"); out.integer(r.line_total);
    out.key("returnedQuantity"); out.integer(r.returned_quantity);
    out.end_object();
}

void serialize_sale_order(SaleOrder const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("code"); out.text(r.code);
    out.key("customerName"); out.text(r.customer_name);
    out.key("customerPhone"); out.text(r.customer_phone);
    out.key("note"); out.text(r.note);
    out.key("total"); out.integer(r.total);
    out.key("paymentMethod"); out.text(r.payment_method);
    out.key("cashReceived"); out.integer(r.cash_received);
    out.key("changeDue"); out.integer(r.change_due);
    out.key("status"); out.text(r.status);
    out.key("createdAt"); out.text(r.created_at);
    write_list(out, "items", r.items);
    out.end_object();
}

void serialize_sale_order_summary(SaleOrderSummary const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("code"); out.text(r.code);
    out.key("customerName"); out.text(r.customer_name);
    out.key("total"); out.integer(r.total);
    out.key("paymentMethod"); out.text(r.payment_method);
    out.key("status"); out.text(r.status);
    out.key("createdAt"); out.text(r.created_at);
    out.key("itemCount"); out.integer(r.item_count);
    out.end_object();
}

void serialize_purchase_product(PurchaseProduct const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("name"); out.text(r.name);
    out.key("code"); out.text(r.code);
    out.key("barcode"); out.text(r.barcode);
    out.key("latestCost"); out.integer(r.latest_cost);
    out.key("stock"); out.integer(r.stock);
    out.key("unit"); out.text(r.unit);
    out.key("status"); out.text(r.status);
    out.key("emoji"); out.text(r.emoji);
    out.key("coverImageId"); out.optional_integer(r.cover_image_id);
    out.end_object();
}

void serialize_purchase_receipt_item(PurchaseReceiptItem const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("productId"); out.integer(r.product_id);
    out.key("productName"); out.text(r.product_name);
    out.key("productCode"); out.text(r.product_code);
    out.key("unit"); out.text(r.unit);
    out.key("quantity"); out.integer(r.quantity);
    out.key("unitCost"); out.integer(r.unit_cost);
    out.key("lineTotal"); out.integer(r.line_total);
    out.end_object();
}

void serialize_purchase_receipt(PurchaseReceipt const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("code"); out.text(r.code);
    out.key("purchaseDate"); out.text(r.purchase_date);
    out.key("supplierName"); out.text(r.supplier_name);
    out.key("note"); out.text(r.note);
    out.key("total"); out.integer(r.total);
    out.key("paymentStatus"); out.text(r.payment_status);
    out.key("createdAt"); out.text(r.created_at);
    write_list(out, "items", r.items);
    out.end_object();
}

void serialize_purchase_receipt_summary(PurchaseReceiptSummary const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("code"); out.text(r.code);
    out.key("purchaseDate"); out.text(r.purchase_date);
    out.key("supplierName"); out.text(r.supplier_name);
    out.key("total"); out.integer(r.total);
    out.key("paymentStatus"); out.text(r.payment_status);
    out.key("createdAt"); out.text(r.created_at);
    out.key("itemCount"); out.integer(r.item_count);
    out.key("totalQuantity"); out.integer(r.total_quantity);
    out.end_object();
}

void serialize_debt_account(DebtAccount const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("partyKind"); out.text(r.party_kind);
    out.key("name"); out.text(r.name);
    out.key("phone"); out.text(r.phone);
    out.key("balance"); out.integer(r.balance);
    out.key("note"); out.text(r.note);
    out.key("lastTransactionAt"); out.text(r.last_transaction_at);
    out.end_object();
}

void serialize_debt_transaction(DebtTransaction const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("partyKind"); out.text(r.party_kind);
    out.key("accountId"); out.integer(r.account_id);
    out.key("transactionType"); out.text(r.transaction_type);
    out.key("amount"); out.integer(r.amount);
    out.key("balanceAfter"); out.integer(r.balance_after);
    out.key("note"); out.text(r.note);
    out.key("referenceCode"); out.text(r.reference_code);
    out.key("createdAt"); out.text(r.created_at);
    out.end_object();
}

void serialize_recent_order(RecentOrder const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("code"); out.text(r.code);
    out.key("customerName"); out.text(r.customer_name);
    out.key("total"); out.integer(r.total);
    out.key("paymentMethod"); out.text(r.payment_method);
    out.key("status"); out.text(r.status);
    out.key("itemCount"); out.integer(r.item_count);
    out.key("createdAt"); out.text(r.created_at);
    out.end_object();
}

void serialize_stock_alert_product(StockAlertProduct const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("name"); out.text(r.name);
    out.key("code"); out.text(r.code);
    out.key("stock"); out.integer(r.stock);
    out.key("lowStock"); out.integer(r.low_stock);
    out.key("unit"); out.text(r.unit);
    out.key("emoji"); out.text(r.emoji);
    out.end_object();
}

void serialize_expense(Expense const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("amount"); out.integer(r.amount);
    out.key("category"); out.text(r.category);
    out.key("description"); out.text(r.description);
    out.key("createdAt"); out.text(r.created_at);
    out.end_object();
}

void serialize_backup_record(BackupRecord const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("id"); out.integer(r.id);
    out.key("fileName"); out.text(r.file_name);
    out.key("location"); out.text(r.location);
    out.key("status"); out.text(r.status);
    out.key("operation"); out.text(r.operation);
    out.key("errorMessage"); out.text(r.error_message);
    out.key("createdAt"); out.text(r.created_at);
    out.end_object();
}

void serialize_today_dashboard(TodayDashboard const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("today"); out.text(r.today);
    out.key("revenue"); out.integer(r.revenue);
    out.key("cashReceived"); out.integer(r.cash_received);
    out.key("transferReceived"); out.integer(r.transfer_received);
    out.key("debtSales"); out.integer(r.debt_sales);
    out.key("customerDebtTotal"); out.integer(r.customer_debt_total);
    out.key("orderCount"); out.integer(r.order_count);
    out.key("expenseTotal"); out.integer(r.expense_total);
    write_list(out, "recentOrders", r.recent_orders);
    write_list(out, "expenses", r.expenses);
    write_list(out, "lowStockProducts", r.low_stock_products);
    write_list(out, "outOfStockProducts", r.out_of_stock_products);
    out.key("latestBackup");
    if (r.latest_backup)
        serialize_backup_record(*r.latest_backup, out);
    else
        out.null();
    out.end_object();
}

void serialize_report_day(ReportDay const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("date"); out.text(r.date);
    out.key("revenue"); out.integer(r.revenue);
    out.key("orderCount"); out.integer(r.order_count);
    out.key("cashReceived"); out.integer(r.cash_received);
    out.key("transferReceived"); out.integer(r.transfer_received);
    out.key("debtSales"); out.integer(r.debt_sales);
    out.key("estimatedProfit"); out.optional_integer(r.estimated_profit);
    out.key("costComplete"); out.boolean(r.cost_complete);
    out.end_object();
}

void serialize_report_summary(ReportSummary const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("fromDate"); out.text(r.from_date);
    out.key("toDate"); out.text(r.to_date);
    out.key("updatedAt"); out.text(r.updated_at);
    out.key("revenue"); out.integer(r.revenue);
    out.key("orderCount"); out.integer(r.order_count);
    out.key("cashReceived"); out.integer(r.cash_received);
    out.key("transferReceived"); out.integer(r.transfer_received);
    out.key("debtSales"); out.integer(r.debt_sales);
    out.key("collectedTotal"); out.integer(r.collected_total);
    out.key("estimatedProfit"); out.optional_integer(r.estimated_profit);
    out.key("costComplete"); out.boolean(r.cost_complete);
    write_list(out, "days", r.days);
    out.end_object();
}

void serialize_app_settings(AppSettings const& r, JsonWriter& out)
{
    out.begin_object();
    out.key("storeName"); out.text(r.store_name);
    out.key("storePhone"); out.text(r.store_phone);
    out.key("storeAddress"); out.text(r.store_address);
    out.key("printerName"); out.text(r.printer_name);
    out.key("paperSize"); out.text(r.paper_size);
    out.key("bankName"); out.text(r.bank_name);
    out.key("accountNumber"); out.text(r.account_number);
    out.key("accountHolder"); out.text(r.account_holder);
    out.key("qrImageMimeType"); out.text(r.qr_image_mime_type);
    out.key("qrImageBytes"); out.bytes(r.qr_image_bytes);
    out.key("updatedAt"); out.text(r.updated_at);
    out.end_object();
}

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
