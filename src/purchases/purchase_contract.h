// The records and inputs of goods-in receipts: plain values described by their
// field tables (contract/fields.h). A command builds a record and the reply
// step writes it once as JSON (contract/encode.h); an input (`input` or
// `filter`, named by its `argument_key`) is decoded from the page's JSON by
// shape only (contract/decode.h): every trim, limit, range and allowed word is
// the receiving command's to apply.
#pragma once

#include "contract/fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Records

struct PurchaseProduct {
    int64_t id = 0;
    std::string name;
    std::string code;
    std::string barcode;
    // Holds the unit cost of the latest receipt: purchase_create overwrites it for each product it
    // receives.
    int64_t latest_cost = 0;
    int64_t stock = 0;
    std::string unit;
    std::string status;
    std::string emoji;
    // Optional, so an absent id stays distinct from 0, the default of the plain integers above.
    std::optional<int64_t> cover_image_id;

    // This table alone ties a member to its JSON key, so a member added to the struct but not here
    // would be missing from the reply.
    static constexpr auto fields()
    {
        using T = PurchaseProduct;
        return field_table("PurchaseProduct", field<&T::id>("id"), field<&T::name>("name"), field<&T::code>("code"),
                           field<&T::barcode>("barcode"), field<&T::latest_cost>("latestCost"),
                           field<&T::stock>("stock"), field<&T::unit>("unit"), field<&T::status>("status"),
                           field<&T::emoji>("emoji"), field<&T::cover_image_id>("coverImageId"));
    }
};

struct PurchaseReceiptItem {
    int64_t id = 0;
    int64_t product_id = 0;
    // The name, code and unit are copied from the product when the receipt is recorded, so
    // renaming the product later leaves the stored line as it was.
    std::string product_name;
    std::string product_code;
    std::string unit;
    int64_t quantity = 0;
    int64_t unit_cost = 0;
    // Quantity times unit cost, stored with the line: 12 at 5000 gives 60000. purchase_create
    // refuses a line above 10^15.
    int64_t line_total = 0;

    static constexpr auto fields()
    {
        using T = PurchaseReceiptItem;
        return field_table("PurchaseReceiptItem", field<&T::id>("id"), field<&T::product_id>("productId"),
                           field<&T::product_name>("productName"), field<&T::product_code>("productCode"),
                           field<&T::unit>("unit"), field<&T::quantity>("quantity"), field<&T::unit_cost>("unitCost"),
                           field<&T::line_total>("lineTotal"));
    }
};

struct PurchaseReceipt {
    int64_t id = 0;
    // Built from the row id, padded to six digits: 42 gives PN-000042, while 1234567 keeps all its
    // digits as PN-1234567.
    std::string code;
    std::string purchase_date;
    // The cleaned name as entered, possibly empty. An unpaid receipt without a name still gets a
    // supplier account under a fixed text, but that text is not written here.
    std::string supplier_name;
    std::string note;
    // The sum of the line totals, held to 10^15 by purchase_create.
    int64_t total = 0;
    std::string payment_status;
    std::string created_at;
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

// The history list's shorter form of a receipt, with neither note nor lines; purchase_get answers
// the full record for an id.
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
        return field_table("PurchaseReceiptSummary", field<&T::id>("id"), field<&T::code>("code"),
                           field<&T::purchase_date>("purchaseDate"), field<&T::supplier_name>("supplierName"),
                           field<&T::total>("total"), field<&T::payment_status>("paymentStatus"),
                           field<&T::created_at>("createdAt"), field<&T::item_count>("itemCount"),
                           field<&T::total_quantity>("totalQuantity"));
    }
};

// Inputs

struct PurchaseLineInput {
    // Must be at least 1 and appear once per receipt: a second line for the same product is
    // refused, not merged.
    int64_t product_id = 0;
    // From 1 to 10^9, so the default 0 is refused.
    int64_t quantity = 0;
    // From 1 to 10^12. Both limits together allow 10^21, past what int64_t holds, which is why
    // check_lines multiplies with an overflow check.
    int64_t unit_cost = 0;

    static constexpr auto fields()
    {
        using T = PurchaseLineInput;
        return field_table("PurchaseLineInput", field<&T::product_id>("productId"), field<&T::quantity>("quantity"),
                           field<&T::unit_cost>("unitCost"));
    }
};

struct CreatePurchaseInput {
    static constexpr std::string_view argument_key = "input";
    std::string purchase_date;
    std::string supplier_name;
    std::string note;
    // Exactly "paid" or "unpaid"; an empty text is refused. "unpaid" also raises the supplier's
    // debt.
    std::string payment_status;
    // From 1 to 200 lines, checked in this order, so the first failing line decides the message.
    std::vector<PurchaseLineInput> items;

    static constexpr auto fields()
    {
        using T = CreatePurchaseInput;
        return field_table("CreatePurchaseInput", field<&T::purchase_date>("purchaseDate"),
                           field<&T::supplier_name>("supplierName"), field<&T::note>("note"),
                           field<&T::payment_status>("paymentStatus"), field<&T::items>("items"));
    }
};

struct PurchaseHistoryFilter {
    static constexpr std::string_view argument_key = "filter";
    // Both dates are required, since an empty text fails parse_purchase_date. Their fixed width
    // lets the command compare them as text: "2024-02-09" sorts before "2024-02-10".
    std::string from_date;
    std::string to_date;
    std::string supplier;
    // May be empty here, unlike in CreatePurchaseInput; otherwise "paid" or "unpaid".
    std::string payment_status;

    static constexpr auto fields()
    {
        using T = PurchaseHistoryFilter;
        return field_table("PurchaseHistoryFilter", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"),
                           field<&T::supplier>("supplier"), field<&T::payment_status>("paymentStatus"));
    }
};
