// The structured arguments of the commands (`input` or `filter`), as plain
// values decoded from the page's JSON. A top-level type names the key it
// comes under (`argument_key`); nested types have none. Decoding checks the
// shape only: every trim, limit, range and allowed word is the receiving
// command's to apply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Catalogue

struct ProductConversionUnitInput {
    std::string unit;
    int64_t factor = 0;
    int64_t sale_price = 0;
};

struct ProductFieldsInput {
    std::string name;
    std::string barcode;
    int64_t sale_price = 0;
    int64_t latest_cost = 0;
    int64_t stock = 0;
    std::string unit;
    int64_t low_stock = 0;
    std::string status;
    std::vector<ProductConversionUnitInput> conversion_units;
};

struct ImageUpload {
    std::string original_name;
    std::string mime_type;  // as the page reports it, possibly empty
    std::vector<uint8_t> bytes;
};

struct CreateProductInput {
    static constexpr std::string_view argument_key = "input";
    ProductFieldsInput product;
    std::vector<ImageUpload> images;
    size_t cover_image_index = 0;
};

struct UpdateProductInput {
    static constexpr std::string_view argument_key = "input";
    int64_t id = 0;
    ProductFieldsInput product;
    std::vector<int64_t> retained_image_ids;
    std::vector<ImageUpload> new_images;
    size_t cover_image_index = 0;  // over the kept pictures, then the new ones
};

struct StockAdjustmentInput {
    static constexpr std::string_view argument_key = "input";
    int64_t product_id = 0;
    int64_t actual_stock = 0;
    std::string reason;
};

struct ProductStatusInput {
    static constexpr std::string_view argument_key = "input";
    std::vector<int64_t> product_ids;
    std::string status;
};

// Sales

struct SaleLineInput {
    int64_t product_id = 0;
    int64_t quantity = 0;
    int64_t unit_price = 0;
};

struct SaleDraftInput {
    static constexpr std::string_view argument_key = "input";
    std::string id;
    std::string label;
    std::string customer_name;
    std::string customer_phone;
    std::string note;
    std::string payment_method;
    int64_t cash_received = 0;
    std::vector<SaleLineInput> items;
};

struct CheckoutInput {
    static constexpr std::string_view argument_key = "input";
    std::optional<std::string> draft_id;  // absent or null: no open order
    std::string customer_name;
    std::string customer_phone;
    std::string note;
    std::string payment_method;
    int64_t cash_received = 0;
    std::vector<SaleLineInput> items;
};

struct SaleHistoryFilter {
    static constexpr std::string_view argument_key = "filter";
    std::string from_date;
    std::string to_date;
    std::string keyword;
};

struct ReturnLineInput {
    int64_t sale_order_item_id = 0;
    int64_t quantity = 0;
};

struct SaleReturnInput {
    static constexpr std::string_view argument_key = "input";
    int64_t sale_order_id = 0;
    std::string note;
    std::vector<ReturnLineInput> items;
};

// Purchases and debts

struct PurchaseLineInput {
    int64_t product_id = 0;
    int64_t quantity = 0;
    int64_t unit_cost = 0;
};

struct CreatePurchaseInput {
    static constexpr std::string_view argument_key = "input";
    std::string purchase_date;
    std::string supplier_name;
    std::string note;
    std::string payment_status;
    std::vector<PurchaseLineInput> items;
};

struct PurchaseHistoryFilter {
    static constexpr std::string_view argument_key = "filter";
    std::string from_date;
    std::string to_date;
    std::string supplier;
    std::string payment_status;
};

struct DebtAccountFilter {
    static constexpr std::string_view argument_key = "filter";
    std::string party_kind;
    std::string keyword;
};

struct CreateDebtAccountInput {
    static constexpr std::string_view argument_key = "input";
    std::string party_kind;
    std::string name;
    std::string phone;
    std::string note;
};

struct DebtHistoryFilter {
    static constexpr std::string_view argument_key = "filter";
    std::string party_kind;
    int64_t account_id = 0;
};

struct RecordDebtTransactionInput {
    static constexpr std::string_view argument_key = "input";
    std::string party_kind;
    int64_t account_id = 0;
    std::string operation;
    int64_t amount = 0;
    std::string note;
};

struct AdjustDebtBalanceInput {
    static constexpr std::string_view argument_key = "input";
    std::string party_kind;
    int64_t account_id = 0;
    int64_t new_balance = 0;
    std::string reason;
};

// Today, reports and backups

struct CreateExpenseInput {
    static constexpr std::string_view argument_key = "input";
    int64_t amount = 0;
    std::string category;
    std::string description;
};

struct ReportFilter {
    static constexpr std::string_view argument_key = "filter";
    std::string from_date;
    std::string to_date;
};

struct RestoreBackupInput {
    static constexpr std::string_view argument_key = "input";
    int64_t backup_id = 0;
    std::string confirmation;
};

// Settings

struct StoreSettingsInput {
    static constexpr std::string_view argument_key = "input";
    std::string store_name;
    std::string store_phone;
    std::string store_address;
};

struct PrinterSettingsInput {
    static constexpr std::string_view argument_key = "input";
    std::string printer_name;
    std::string paper_size;
};

struct QrSettingsInput {
    static constexpr std::string_view argument_key = "input";
    std::string bank_name;
    std::string account_number;
    std::string account_holder;
    std::string qr_image_mime_type;
    std::vector<uint8_t> qr_image_bytes;
    bool remove_image = false;
};
