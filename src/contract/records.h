// The result records of the commands: plain values that a command builds and
// the reply step writes once as JSON (see encode.h) and releases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Catalogue

struct ProductConversionUnit {
    std::string unit;
    int64_t factor = 0;
    int64_t sale_price = 0;
};

struct ProductImage {
    int64_t id = 0;
    std::string mime_type;
};

struct ProductImageData {
    std::string mime_type;
    std::vector<uint8_t> bytes;
};

struct Product {
    int64_t id = 0;
    std::string name;
    std::string code;
    std::string barcode;
    int64_t sale_price = 0;
    int64_t latest_cost = 0;
    int64_t stock = 0;
    std::string unit;
    int64_t low_stock = 0;
    std::string status;
    std::vector<ProductConversionUnit> conversion_units;
    std::vector<ProductImage> images;
    size_t cover_image = 0;  // index within images; 0 when none is marked
    std::string emoji;
};

// Sales

struct SaleProduct {
    int64_t id = 0;
    std::string name;
    std::string code;
    std::string barcode;
    int64_t sale_price = 0;
    int64_t stock = 0;
    std::string unit;
    std::string emoji;
    std::optional<int64_t> cover_image_id;
};

struct SaleDraftItem {
    int64_t product_id = 0;
    int64_t quantity = 0;
    int64_t unit_price = 0;
};

struct SaleDraft {
    std::string id;
    std::string label;
    std::string customer_name;
    std::string customer_phone;
    std::string note;
    std::string payment_method;
    int64_t cash_received = 0;
    std::vector<SaleDraftItem> items;
};

struct SaleOrderItem {
    int64_t id = 0;
    int64_t product_id = 0;
    std::string product_name;
    std::string product_code;
    std::string unit;
    int64_t quantity = 0;
    int64_t unit_price = 0;
    int64_t line_total = 0;
    int64_t returned_quantity = 0;
};

struct SaleOrder {
    int64_t id = 0;
    std::string code;
    std::string customer_name;
    std::string customer_phone;
    std::string note;
    int64_t total = 0;
    std::string payment_method;
    int64_t cash_received = 0;
    int64_t change_due = 0;
    std::string status;
    std::string created_at;
    std::vector<SaleOrderItem> items;
};

struct SaleOrderSummary {
    int64_t id = 0;
    std::string code;
    std::string customer_name;
    int64_t total = 0;
    std::string payment_method;
    std::string status;
    std::string created_at;
    int64_t item_count = 0;
};

// Purchases

struct PurchaseProduct {
    int64_t id = 0;
    std::string name;
    std::string code;
    std::string barcode;
    int64_t latest_cost = 0;
    int64_t stock = 0;
    std::string unit;
    std::string status;
    std::string emoji;
    std::optional<int64_t> cover_image_id;
};

struct PurchaseReceiptItem {
    int64_t id = 0;
    int64_t product_id = 0;
    std::string product_name;
    std::string product_code;
    std::string unit;
    int64_t quantity = 0;
    int64_t unit_cost = 0;
    int64_t line_total = 0;
};

struct PurchaseReceipt {
    int64_t id = 0;
    std::string code;
    std::string purchase_date;
    std::string supplier_name;
    std::string note;
    int64_t total = 0;
    std::string payment_status;
    std::string created_at;
    std::vector<PurchaseReceiptItem> items;
};

struct PurchaseReceiptSummary {
    int64_t id = 0;
    std::string code;
    std::string purchase_date;
    std::string supplier_name;
    int64_t total = 0;
    std::string payment_status;
    std::string created_at;
    int64_t item_count = 0;
    int64_t total_quantity = 0;
};

// Debt books

struct DebtAccount {
    int64_t id = 0;
    std::string party_kind;
    std::string name;
    std::string phone;
    int64_t balance = 0;
    std::string note;
    std::string last_transaction_at;
};

struct DebtTransaction {
    int64_t id = 0;
    std::string party_kind;
    int64_t account_id = 0;
    std::string transaction_type;
    int64_t amount = 0;
    int64_t balance_after = 0;
    std::string note;
    std::string reference_code;
    std::string created_at;
};

// Today, reports and backups

struct RecentOrder {
    int64_t id = 0;
    std::string code;
    std::string customer_name;
    int64_t total = 0;
    std::string payment_method;
    std::string status;
    int64_t item_count = 0;  // before created_at, unlike SaleOrderSummary
    std::string created_at;
};

struct StockAlertProduct {
    int64_t id = 0;
    std::string name;
    std::string code;
    int64_t stock = 0;
    int64_t low_stock = 0;
    std::string unit;
    std::string emoji;
};

struct Expense {
    int64_t id = 0;
    int64_t amount = 0;
    std::string category;
    std::string description;
    std::string created_at;
};

struct BackupRecord {
    int64_t id = 0;
    std::string file_name;
    std::string location;
    std::string status;     // "success" or "failed"
    std::string operation;  // "backup", "safety_backup", "before_update" or "restore"
    std::string error_message;
    std::string created_at;
};

struct TodayDashboard {
    std::string today;
    int64_t revenue = 0;
    int64_t cash_received = 0;
    int64_t transfer_received = 0;
    int64_t debt_sales = 0;
    int64_t customer_debt_total = 0;
    int64_t order_count = 0;
    int64_t expense_total = 0;
    std::vector<RecentOrder> recent_orders;
    std::vector<Expense> expenses;
    std::vector<StockAlertProduct> low_stock_products;
    std::vector<StockAlertProduct> out_of_stock_products;
    std::optional<BackupRecord> latest_backup;
};

struct ReportDay {
    std::string date;
    int64_t revenue = 0;
    int64_t order_count = 0;
    int64_t cash_received = 0;
    int64_t transfer_received = 0;
    int64_t debt_sales = 0;
    std::optional<int64_t> estimated_profit;  // none exactly when cost_complete is false
    bool cost_complete = true;
};

struct ReportSummary {
    std::string from_date;
    std::string to_date;
    std::string updated_at;
    int64_t revenue = 0;
    int64_t order_count = 0;
    int64_t cash_received = 0;
    int64_t transfer_received = 0;
    int64_t debt_sales = 0;
    int64_t collected_total = 0;
    std::optional<int64_t> estimated_profit;
    bool cost_complete = true;
    std::vector<ReportDay> days;
};

// Settings

struct AppSettings {
    std::string store_name;
    std::string store_phone;
    std::string store_address;
    std::string printer_name;
    std::string paper_size;
    std::string bank_name;
    std::string account_number;
    std::string account_holder;
    std::string qr_image_mime_type;
    std::vector<uint8_t> qr_image_bytes;
    std::string updated_at;
};
