// The structured arguments of the commands (`input` or `filter`), as plain
// values decoded from the page's JSON. Decoding checks the shape only: every
// trim, limit, range and allowed word is the receiving command's to apply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Catalogue

struct ProductConversionUnitInput {
    // The price belongs to this unit alone; the product's own sale_price and unit sit beside the
    // list in ProductFieldsInput.
    std::string unit;
    // Zero and negative factors fit this type, so dividing by it is sound only after the receiving
    // command's own range check.
    int64_t factor = 0;
    int64_t sale_price = 0;
};

// Shared by create and update, so a field added here reaches both calls. The zeros keep a
// default-made record from holding indeterminate integers; they do not mean that 0 is an accepted
// value.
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
    ProductFieldsInput product;
    std::vector<ImageUpload> images;
    // An unsigned index into images, so only the upper bound is left to check: with no images even
    // the default 0 lies past the end.
    size_t cover_image_index = 0;
};

struct UpdateProductInput {
    // The id stays outside the shared fields, so a create call has no place to name one.
    int64_t id = 0;
    ProductFieldsInput product;
    // Pictures that stay are named by id alone; only new ones carry their bytes.
    std::vector<int64_t> retained_image_ids;
    std::vector<ImageUpload> new_images;
    // With two retained ids and one new image, 0 and 1 mean the kept pictures and 2 means the new
    // one, so reordering either list changes what the index points at.
    size_t cover_image_index = 0;  // over the kept pictures, then the new ones
};

struct StockAdjustmentInput {
    int64_t product_id = 0;
    int64_t actual_stock = 0;
    std::string reason;
};

struct ProductStatusInput {
    // One status goes with the whole list. The shape rules out neither an empty list nor a
    // repeated id.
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
    std::string id;
    std::string label;
    std::string customer_name;
    std::string customer_phone;
    std::string note;
    std::string payment_method;
    int64_t cash_received = 0;
    std::vector<SaleLineInput> items;
};

// Repeats the draft's customer, payment and item fields in full, so the record is complete even
// when draft_id is none.
struct CheckoutInput {
    // An empty string is still a value here and differs from none.
    std::optional<std::string> draft_id;  // absent or null: no open order
    std::string customer_name;
    std::string customer_phone;
    std::string note;
    std::string payment_method;
    int64_t cash_received = 0;
    std::vector<SaleLineInput> items;
};

// The dates stay text: decoding checks neither their format nor that from_date comes before
// to_date.
struct SaleHistoryFilter {
    std::string from_date;
    std::string to_date;
    std::string keyword;
};

struct ReturnLineInput {
    // Names a line of the sale, not a product, so two lines with the same product stay apart. The
    // shape cannot show that the line belongs to the record's sale_order_id.
    int64_t sale_order_item_id = 0;
    int64_t quantity = 0;
};

struct SaleReturnInput {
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
    std::string purchase_date;
    std::string supplier_name;
    std::string note;
    std::string payment_status;
    std::vector<PurchaseLineInput> items;
};

struct PurchaseHistoryFilter {
    std::string from_date;
    std::string to_date;
    std::string supplier;
    std::string payment_status;
};

struct DebtAccountFilter {
    std::string party_kind;
    std::string keyword;
};

struct CreateDebtAccountInput {
    std::string party_kind;
    std::string name;
    std::string phone;
    std::string note;
};

struct DebtHistoryFilter {
    std::string party_kind;
    int64_t account_id = 0;
};

struct RecordDebtTransactionInput {
    std::string party_kind;
    int64_t account_id = 0;
    std::string operation;
    // Signed, so a negative amount can arrive beside any operation word.
    int64_t amount = 0;
    std::string note;
};

struct AdjustDebtBalanceInput {
    std::string party_kind;
    int64_t account_id = 0;
    int64_t new_balance = 0;
    std::string reason;
};

// Today, reports and backups

struct CreateExpenseInput {
    int64_t amount = 0;
    std::string category;
    std::string description;
};

struct ReportFilter {
    std::string from_date;
    std::string to_date;
};

struct RestoreBackupInput {
    int64_t backup_id = 0;
    std::string confirmation;
};

// Settings

struct StoreSettingsInput {
    std::string store_name;
    std::string store_phone;
    std::string store_address;
};

struct PrinterSettingsInput {
    std::string printer_name;
    std::string paper_size;
};

struct QrSettingsInput {
    std::string bank_name;
    std::string account_number;
    std::string account_holder;
    std::string qr_image_mime_type;
    std::vector<uint8_t> qr_image_bytes;
    // A flag of its own, because empty qr_image_bytes cannot tell leaving the picture from
    // removing it. The shape also allows true together with new bytes.
    bool remove_image = false;
};
