// The result records of the commands: plain values that a command builds and
// the reply step writes once as JSON (see encode.h) and releases.
#pragma once

#include "contract/fields.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Catalogue

struct ProductConversionUnit {
    // The record holds no product id. A query over the units of many products can select that id
    // as column 0 and call record_from_columns with first = 1; unit, factor and sale_price then
    // come from columns 1, 2 and 3.
    std::string unit;
    int64_t factor = 0;
    int64_t sale_price = 0;

    // Static and constexpr because record_from_columns and record_column_keys keep the result of
    // T::fields() as a static constexpr table, with no record at hand. The order of the entries in
    // this table, not that of the declarations above, decides which column feeds which member.
    static constexpr auto fields()
    {
        using T = ProductConversionUnit;
        // The type behind each member pointer picks the getter at compile time: unit is read with
        // text, factor and sale_price with integer. A member left out of the table would keep its
        // initial value without any error from record_from_columns.
        return field_table("ProductConversionUnit", field<&T::unit>("unit"), field<&T::factor>("factor"),
                           field<&T::sale_price>("salePrice"));
    }
};

// Only the id and type of a picture, so that a Product can list its images without carrying their
// bytes; those travel in ProductImageData.
struct ProductImage {
    int64_t id = 0;
    std::string mime_type;

    static constexpr auto fields()
    {
        using T = ProductImage;
        return field_table("ProductImage", field<&T::id>("id"), field<&T::mime_type>("mimeType"));
    }
};

struct ProductImageData {
    std::string mime_type;
    // A vector of bytes counts as one column, unlike a vector of records: read_column takes it
    // with row.blob. Read from a whole row, mime_type is column 0 and this is column 1.
    std::vector<uint8_t> bytes;

    static constexpr auto fields()
    {
        using T = ProductImageData;
        return field_table("ProductImageData", field<&T::mime_type>("mimeType"), field<&T::bytes>("bytes"));
    }
};

// A row alone does not complete this record: record_from_row fills the plain members and leaves
// conversion_units, images and cover_image at their initial values, for the code that runs the
// further queries to set.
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
    // A position, not a ProductImage id, so it must be set again whenever images is reordered or
    // shortened. With images empty it is still 0 and points at nothing; check images before
    // indexing. Its type, size_t, is not among the column types, so no SELECT can fill it through
    // record_from_columns.
    size_t cover_image = 0;  // index within images; 0 when none is marked
    std::string emoji;

    static constexpr auto fields()
    {
        using T = Product;
        // The three members that are no columns use up no column number. From a whole row, id to
        // status are columns 0 to 9, and emoji is column 10, directly after status, although three
        // entries stand between them here.
        return field_table("Product", field<&T::id>("id"), field<&T::name>("name"), field<&T::code>("code"),
                           field<&T::barcode>("barcode"), field<&T::sale_price>("salePrice"),
                           field<&T::latest_cost>("latestCost"), field<&T::stock>("stock"), field<&T::unit>("unit"),
                           field<&T::low_stock>("lowStock"), field<&T::status>("status"),
                           field<&T::conversion_units>("conversionUnits"), field<&T::images>("images"),
                           field<&T::cover_image>("coverImage"), field<&T::emoji>("emoji"));
    }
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
    // The id of an image, where Product::cover_image is an index; the two cannot be exchanged.
    // Being optional, it keeps "no cover" apart from an id of 0, and it is read with
    // optional_integer, not integer.
    std::optional<int64_t> cover_image_id;

    static constexpr auto fields()
    {
        using T = SaleProduct;
        // Column 4 is sale_price here and latest_cost in PurchaseProduct. Both are int64_t, so a
        // SELECT made for the other record would pass the typed getter at that column and put the
        // wrong amount in place.
        return field_table("SaleProduct", field<&T::id>("id"), field<&T::name>("name"), field<&T::code>("code"),
                           field<&T::barcode>("barcode"), field<&T::sale_price>("salePrice"), field<&T::stock>("stock"),
                           field<&T::unit>("unit"), field<&T::emoji>("emoji"), field<&T::cover_image_id>("coverImageId"));
    }
};

// Names neither its draft nor a row id of its own. Code that reads the items of several drafts in
// one query has to take the draft's id from an extra column and file each item itself.
struct SaleDraftItem {
    int64_t product_id = 0;
    int64_t quantity = 0;
    int64_t unit_price = 0;

    static constexpr auto fields()
    {
        using T = SaleDraftItem;
        return field_table("SaleDraftItem", field<&T::product_id>("productId"), field<&T::quantity>("quantity"),
                           field<&T::unit_price>("unitPrice"));
    }
};

struct SaleDraft {
    // Text, unlike the int64_t ids of the other records here. record_by_id and records_by_id bind
    // an int64_t, so they cannot look a draft up by this value.
    std::string id;
    std::string label;
    std::string customer_name;
    std::string customer_phone;
    std::string note;
    // Kept as text because the enum PaymentMethod is not a column type. Code that branches on it
    // can convert with payment_method_of, which answers none for anything but the exact words:
    // "cash" gives Cash, while "Cash" and the initial empty string give none.
    std::string payment_method;
    int64_t cash_received = 0;
    std::vector<SaleDraftItem> items;

    static constexpr auto fields()
    {
        using T = SaleDraft;
        return field_table("SaleDraft", field<&T::id>("id"), field<&T::label>("label"),
                           field<&T::customer_name>("customerName"), field<&T::customer_phone>("customerPhone"),
                           field<&T::note>("note"), field<&T::payment_method>("paymentMethod"),
                           field<&T::cash_received>("cashReceived"), field<&T::items>("items"));
    }
};

// Name, code and unit stand here beside product_id, so a reader of the order can show the line
// without looking the product up.
struct SaleOrderItem {
    int64_t id = 0;
    int64_t product_id = 0;
    std::string product_name;
    std::string product_code;
    std::string unit;
    int64_t quantity = 0;
    int64_t unit_price = 0;
    // A value of its own: nothing in the record ties it to quantity times unit_price, so code that
    // changes one of those must also set this one, and the order's total with it.
    int64_t line_total = 0;
    int64_t returned_quantity = 0;

    static constexpr auto fields()
    {
        using T = SaleOrderItem;
        return field_table("SaleOrderItem", field<&T::id>("id"), field<&T::product_id>("productId"),
                           field<&T::product_name>("productName"), field<&T::product_code>("productCode"),
                           field<&T::unit>("unit"), field<&T::quantity>("quantity"), field<&T::unit_price>("unitPrice"),
                           field<&T::line_total>("lineTotal"), field<&T::returned_quantity>("returnedQuantity"));
    }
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
    // Not a column, so it stays empty after record_from_row. An empty list therefore does not by
    // itself show that the order has no lines; the items query must have run first.
    std::vector<SaleOrderItem> items;

    static constexpr auto fields()
    {
        using T = SaleOrder;
        return field_table("SaleOrder", field<&T::id>("id"), field<&T::code>("code"),
                           field<&T::customer_name>("customerName"), field<&T::customer_phone>("customerPhone"),
                           field<&T::note>("note"), field<&T::total>("total"),
                           field<&T::payment_method>("paymentMethod"), field<&T::cash_received>("cashReceived"),
                           field<&T::change_due>("changeDue"), field<&T::status>("status"),
                           field<&T::created_at>("createdAt"), field<&T::items>("items"));
    }
};

// The row form of an order for lists: it has item_count instead of the items, and every member is
// a column, so record_from_row fills it completely with no second query.
struct SaleOrderSummary {
    int64_t id = 0;
    std::string code;
    std::string customer_name;
    int64_t total = 0;
    std::string payment_method;
    std::string status;
    std::string created_at;
    int64_t item_count = 0;

    static constexpr auto fields()
    {
        using T = SaleOrderSummary;
        // From a whole row, created_at is column 6 and item_count column 7. RecentOrder has the
        // same keys with these two exchanged, so the two records cannot share one SELECT.
        return field_table("SaleOrderSummary", field<&T::id>("id"), field<&T::code>("code"),
                           field<&T::customer_name>("customerName"), field<&T::total>("total"),
                           field<&T::payment_method>("paymentMethod"), field<&T::status>("status"),
                           field<&T::created_at>("createdAt"), field<&T::item_count>("itemCount"));
    }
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

    static constexpr auto fields()
    {
        using T = PurchaseProduct;
        // Not SaleProduct with another price: status stands between unit and emoji, which moves
        // emoji to column 8 and cover_image_id to column 9, where SaleProduct has them at 7 and 8.
        return field_table("PurchaseProduct", field<&T::id>("id"), field<&T::name>("name"), field<&T::code>("code"),
                           field<&T::barcode>("barcode"), field<&T::latest_cost>("latestCost"),
                           field<&T::stock>("stock"), field<&T::unit>("unit"), field<&T::status>("status"),
                           field<&T::emoji>("emoji"), field<&T::cover_image_id>("coverImageId"));
    }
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

    static constexpr auto fields()
    {
        using T = PurchaseReceiptItem;
        // Agrees with SaleOrderItem in columns 0 to 5; column 6 is then a cost instead of a price,
        // and no returned quantity follows line_total.
        return field_table("PurchaseReceiptItem", field<&T::id>("id"), field<&T::product_id>("productId"),
                           field<&T::product_name>("productName"), field<&T::product_code>("productCode"),
                           field<&T::unit>("unit"), field<&T::quantity>("quantity"), field<&T::unit_cost>("unitCost"),
                           field<&T::line_total>("lineTotal"));
    }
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
    // Passed over by record_from_columns, so the receipt's own row gives columns 0 to 7 and the
    // lines need a query of their own.
    std::vector<PurchaseReceiptItem> items;

    static constexpr auto fields()
    {
        using T = PurchaseReceipt;
        return field_table("PurchaseReceipt", field<&T::id>("id"), field<&T::code>("code"),
                           field<&T::purchase_date>("purchaseDate"), field<&T::supplier_name>("supplierName"),
                           field<&T::note>("note"), field<&T::total>("total"),
                           field<&T::payment_status>("paymentStatus"), field<&T::created_at>("createdAt"),
                           field<&T::items>("items"));
    }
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

    static constexpr auto fields()
    {
        using T = PurchaseReceiptSummary;
        // With no note in this table, total is column 4, where PurchaseReceipt has it at column 5.
        // A column list copied from there would hand the note to the integer getter of total.
        return field_table("PurchaseReceiptSummary", field<&T::id>("id"), field<&T::code>("code"),
                           field<&T::purchase_date>("purchaseDate"), field<&T::supplier_name>("supplierName"),
                           field<&T::total>("total"), field<&T::payment_status>("paymentStatus"),
                           field<&T::created_at>("createdAt"), field<&T::item_count>("itemCount"),
                           field<&T::total_quantity>("totalQuantity"));
    }
};

// Debt books

struct DebtAccount {
    int64_t id = 0;
    std::string party_kind;
    std::string name;
    std::string phone;
    int64_t balance = 0;
    std::string note;
    // A plain string has no separate "none" state, so an account without transactions can only
    // show as some text, such as the empty string it starts with.
    std::string last_transaction_at;

    static constexpr auto fields()
    {
        using T = DebtAccount;
        return field_table("DebtAccount", field<&T::id>("id"), field<&T::party_kind>("partyKind"),
                           field<&T::name>("name"), field<&T::phone>("phone"), field<&T::balance>("balance"),
                           field<&T::note>("note"), field<&T::last_transaction_at>("lastTransactionAt"));
    }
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

    static constexpr auto fields()
    {
        using T = DebtTransaction;
        // amount and balance_after are neighbouring int64_t columns, 4 and 5. Exchanging them in a
        // SELECT raises no type error, so the column names must be checked against the keys.
        return field_table("DebtTransaction", field<&T::id>("id"), field<&T::party_kind>("partyKind"),
                           field<&T::account_id>("accountId"), field<&T::transaction_type>("transactionType"),
                           field<&T::amount>("amount"), field<&T::balance_after>("balanceAfter"),
                           field<&T::note>("note"), field<&T::reference_code>("referenceCode"),
                           field<&T::created_at>("createdAt"));
    }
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

    static constexpr auto fields()
    {
        using T = RecentOrder;
        return field_table("RecentOrder", field<&T::id>("id"), field<&T::code>("code"),
                           field<&T::customer_name>("customerName"), field<&T::total>("total"),
                           field<&T::payment_method>("paymentMethod"), field<&T::status>("status"),
                           field<&T::item_count>("itemCount"), field<&T::created_at>("createdAt"));
    }
};

struct StockAlertProduct {
    int64_t id = 0;
    std::string name;
    std::string code;
    int64_t stock = 0;
    int64_t low_stock = 0;
    std::string unit;
    std::string emoji;

    static constexpr auto fields()
    {
        using T = StockAlertProduct;
        // low_stock comes before unit here, at columns 4 and 5, while Product has unit first. Keep
        // this order when taking a column list from a product query.
        return field_table("StockAlertProduct", field<&T::id>("id"), field<&T::name>("name"), field<&T::code>("code"),
                           field<&T::stock>("stock"), field<&T::low_stock>("lowStock"), field<&T::unit>("unit"),
                           field<&T::emoji>("emoji"));
    }
};

struct Expense {
    int64_t id = 0;
    int64_t amount = 0;
    std::string category;
    std::string description;
    std::string created_at;

    static constexpr auto fields()
    {
        using T = Expense;
        return field_table("Expense", field<&T::id>("id"), field<&T::amount>("amount"), field<&T::category>("category"),
                           field<&T::description>("description"), field<&T::created_at>("createdAt"));
    }
};

// Must stay above TodayDashboard: std::optional stores its value inside itself, so the type has to
// be complete where latest_backup is declared.
struct BackupRecord {
    int64_t id = 0;
    std::string file_name;
    std::string location;
    std::string status;     // "success" or "failed"
    std::string operation;  // "backup", "safety_backup", "before_update" or "restore"
    std::string error_message;
    std::string created_at;

    static constexpr auto fields()
    {
        using T = BackupRecord;
        return field_table("BackupRecord", field<&T::id>("id"), field<&T::file_name>("fileName"),
                           field<&T::location>("location"), field<&T::status>("status"),
                           field<&T::operation>("operation"), field<&T::error_message>("errorMessage"),
                           field<&T::created_at>("createdAt"));
    }
};

// Gathered from several queries: one row can give at most the day and its seven figures, columns 0
// to 7. The four lists and latest_backup are no columns and are set separately.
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
    // None means there is no record to show, which is different from a record whose status is
    // "failed". An optional of a record is not a column type, unlike an optional integer or text.
    std::optional<BackupRecord> latest_backup;

    static constexpr auto fields()
    {
        using T = TodayDashboard;
        return field_table("TodayDashboard", field<&T::today>("today"), field<&T::revenue>("revenue"),
                           field<&T::cash_received>("cashReceived"), field<&T::transfer_received>("transferReceived"),
                           field<&T::debt_sales>("debtSales"), field<&T::customer_debt_total>("customerDebtTotal"),
                           field<&T::order_count>("orderCount"), field<&T::expense_total>("expenseTotal"),
                           field<&T::recent_orders>("recentOrders"), field<&T::expenses>("expenses"),
                           field<&T::low_stock_products>("lowStockProducts"),
                           field<&T::out_of_stock_products>("outOfStockProducts"),
                           field<&T::latest_backup>("latestBackup"));
    }
};

struct ReportDay {
    std::string date;
    int64_t revenue = 0;
    int64_t order_count = 0;
    int64_t cash_received = 0;
    int64_t transfer_received = 0;
    int64_t debt_sales = 0;
    std::optional<int64_t> estimated_profit;  // none exactly when cost_complete is false
    // Starts as true while estimated_profit starts as none, so a newly made day does not yet keep
    // the rule above. Whoever fills it sets both: a known profit with true, or none with false. A
    // profit of 0 is a known profit, not a missing one.
    bool cost_complete = true;

    static constexpr auto fields()
    {
        using T = ReportDay;
        // order_count stands before the money received here, but after debt_sales in
        // TodayDashboard. These are all int64_t, so a column list taken from there would shift
        // figures without an error.
        return field_table("ReportDay", field<&T::date>("date"), field<&T::revenue>("revenue"),
                           field<&T::order_count>("orderCount"), field<&T::cash_received>("cashReceived"),
                           field<&T::transfer_received>("transferReceived"), field<&T::debt_sales>("debtSales"),
                           field<&T::estimated_profit>("estimatedProfit"), field<&T::cost_complete>("costComplete"));
    }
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
    // Optional so that an unknown profit is not mistaken for a profit of 0; test it before using
    // the number.
    std::optional<int64_t> estimated_profit;
    bool cost_complete = true;
    std::vector<ReportDay> days;

    static constexpr auto fields()
    {
        using T = ReportSummary;
        // Read from a row, the totals end with cost_complete at column 10, taken by the boolean
        // getter; days is passed over and left empty.
        return field_table("ReportSummary", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"),
                           field<&T::updated_at>("updatedAt"), field<&T::revenue>("revenue"),
                           field<&T::order_count>("orderCount"), field<&T::cash_received>("cashReceived"),
                           field<&T::transfer_received>("transferReceived"), field<&T::debt_sales>("debtSales"),
                           field<&T::collected_total>("collectedTotal"), field<&T::estimated_profit>("estimatedProfit"),
                           field<&T::cost_complete>("costComplete"), field<&T::days>("days"));
    }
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
    // The picture itself, read as a blob, so a query for the settings loads all its bytes each
    // time. It belongs with qr_image_mime_type: replace or clear the two together, or the type
    // will describe other bytes.
    std::vector<uint8_t> qr_image_bytes;
    std::string updated_at;

    static constexpr auto fields()
    {
        using T = AppSettings;
        // No member is passed over here: the byte vector takes column 9 and updated_at column 10,
        // so one row fills the whole record.
        return field_table("AppSettings", field<&T::store_name>("storeName"), field<&T::store_phone>("storePhone"),
                           field<&T::store_address>("storeAddress"), field<&T::printer_name>("printerName"),
                           field<&T::paper_size>("paperSize"), field<&T::bank_name>("bankName"),
                           field<&T::account_number>("accountNumber"), field<&T::account_holder>("accountHolder"),
                           field<&T::qr_image_mime_type>("qrImageMimeType"), field<&T::qr_image_bytes>("qrImageBytes"),
                           field<&T::updated_at>("updatedAt"));
    }
};
