// The records and inputs of the counter: products for sale, open orders, sales
// and returns: plain values described by their field tables
// (contract/fields.h). A command builds a record and the reply step writes it
// once as JSON (contract/encode.h); an input (`input` or `filter`, named by
// its `argument_key`) is decoded from the page's JSON by shape only
// (contract/decode.h): every trim, limit, range and allowed word is the
// receiving command's to apply.
#pragma once

#include "contract/fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Records

struct SaleProduct {
    int64_t id = 0;
    std::string name;
    std::string code;
    // Empty when the product has none: the query turns NULL into an empty text.
    std::string barcode;
    int64_t sale_price = 0;
    int64_t stock = 0;
    std::string unit;
    std::string emoji;
    std::optional<int64_t> cover_image_id;

    // sales_products_list writes this record's JSON by hand, with these keys in this order, so a
    // field renamed, added or moved here must be changed there too.
    static constexpr auto fields()
    {
        using T = SaleProduct;
        return field_table("SaleProduct", field<&T::id>("id"), field<&T::name>("name"), field<&T::code>("code"),
                           field<&T::barcode>("barcode"), field<&T::sale_price>("salePrice"), field<&T::stock>("stock"),
                           field<&T::unit>("unit"), field<&T::emoji>("emoji"), field<&T::cover_image_id>("coverImageId"));
    }
};

// A line of an open order holds only the product's id, while a SaleOrderItem also carries the
// name, code and unit.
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

// Filled in two steps: the drafts select gives the plain fields, then sale_drafts_list runs the
// lines query with this record's id and sets items.
struct SaleDraft {
    std::string id;
    std::string label;
    std::string customer_name;
    std::string customer_phone;
    std::string note;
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

struct SaleOrderItem {
    // A return names the sold line by this id, not by the product's.
    int64_t id = 0;
    int64_t product_id = 0;
    // Name, code and unit are read from the sale's own line, not from the products table, so they
    // need not match the product's present ones.
    std::string product_name;
    std::string product_code;
    // The column is unit_name; the select renames it to fit this field.
    std::string unit;
    int64_t quantity = 0;
    int64_t unit_price = 0;
    int64_t line_total = 0;
    // What can still come back is quantity less this: 5 sold and 2 returned leave 3, so a request
    // for 4 is refused. A return raises this number and leaves quantity and line_total as sold.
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
    // The amount as sold: sale_return does not lower it but records the worth of the goods in the
    // return's own row.
    int64_t total = 0;
    std::string payment_method;
    // This and change_due come from the payment row, the other plain fields from the order row.
    int64_t cash_received = 0;
    int64_t change_due = 0;
    // A return sets this to partial_return, or to returned once the units returned over all lines
    // equal the units sold: with lines of 3 and 2, four units back are partial and five complete
    // it.
    std::string status;
    std::string created_at;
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

// A history row without the lines themselves; a single query fills the whole record.
struct SaleOrderSummary {
    int64_t id = 0;
    std::string code;
    std::string customer_name;
    int64_t total = 0;
    std::string payment_method;
    std::string status;
    // The first ten characters are the date, which the history query compares as text with the
    // filter's bounds; the full stamp gives the newest-first order, with the id deciding ties.
    std::string created_at;
    // Counts lines, not units: lines of 5 and 3 units give 2. It is at least 1 in the history,
    // which leaves out orders without lines.
    int64_t item_count = 0;

    static constexpr auto fields()
    {
        using T = SaleOrderSummary;
        return field_table("SaleOrderSummary", field<&T::id>("id"), field<&T::code>("code"),
                           field<&T::customer_name>("customerName"), field<&T::total>("total"),
                           field<&T::payment_method>("paymentMethod"), field<&T::status>("status"),
                           field<&T::created_at>("createdAt"), field<&T::item_count>("itemCount"));
    }
};

// Inputs

struct SaleLineInput {
    // The same line shape serves both saving an open order and checkout.
    int64_t product_id = 0;
    int64_t quantity = 0;
    int64_t unit_price = 0;

    static constexpr auto fields()
    {
        using T = SaleLineInput;
        return field_table("SaleLineInput", field<&T::product_id>("productId"), field<&T::quantity>("quantity"),
                           field<&T::unit_price>("unitPrice"));
    }
};

// Has the same JSON keys as SaleDraft, so an open order travels in one shape both ways.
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

    static constexpr auto fields()
    {
        using T = SaleDraftInput;
        return field_table("SaleDraftInput", field<&T::id>("id"), field<&T::label>("label"),
                           field<&T::customer_name>("customerName"), field<&T::customer_phone>("customerPhone"),
                           field<&T::note>("note"), field<&T::payment_method>("paymentMethod"),
                           field<&T::cash_received>("cashReceived"), field<&T::items>("items"));
    }
};

// Has no total or change field, so neither can be supplied by the page.
struct CheckoutInput {
    static constexpr std::string_view argument_key = "input";
    std::optional<std::string> draft_id;  // absent or null: no open order
    std::string customer_name;
    std::string customer_phone;
    std::string note;
    std::string payment_method;
    int64_t cash_received = 0;
    std::vector<SaleLineInput> items;

    static constexpr auto fields()
    {
        using T = CheckoutInput;
        // draftId is the one key in these inputs that is declared as allowed to be absent.
        return field_table("CheckoutInput", field_may_be_absent<&T::draft_id>("draftId"),
                           field<&T::customer_name>("customerName"), field<&T::customer_phone>("customerPhone"),
                           field<&T::note>("note"), field<&T::payment_method>("paymentMethod"),
                           field<&T::cash_received>("cashReceived"), field<&T::items>("items"));
    }
};

struct SaleHistoryFilter {
    static constexpr std::string_view argument_key = "filter";
    // Both bounds are inclusive. After check_lookup_date they are compared as text, which the
    // range check and the query both rely on.
    std::string from_date;
    std::string to_date;
    // Sought with instr after cleaning, so % and _ are ordinary characters here.
    std::string keyword;

    static constexpr auto fields()
    {
        using T = SaleHistoryFilter;
        return field_table("SaleHistoryFilter", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"),
                           field<&T::keyword>("keyword"));
    }
};

// Carries no price or product: sale_return reads both from the sold line, so the return is valued
// at the price of the sale.
struct ReturnLineInput {
    // Must be at least 1, belong to the order being returned and appear once; a repeated id
    // refuses the whole return, since each line is compared separately with what is still
    // returnable.
    int64_t sale_order_item_id = 0;
    int64_t quantity = 0;

    static constexpr auto fields()
    {
        using T = ReturnLineInput;
        return field_table("ReturnLineInput", field<&T::sale_order_item_id>("saleOrderItemId"),
                           field<&T::quantity>("quantity"));
    }
};

// Checked in two stages: check_return tests ranges and duplicates before the write transaction
// begins, then check_returned_lines compares the lines with the stored sale inside it.
struct SaleReturnInput {
    static constexpr std::string_view argument_key = "input";
    int64_t sale_order_id = 0;
    // Must still have three characters after clean_note; that cleaned text is what gets stored.
    std::string note;
    // Holds from 1 to sale_lines_max lines.
    std::vector<ReturnLineInput> items;

    static constexpr auto fields()
    {
        using T = SaleReturnInput;
        return field_table("SaleReturnInput", field<&T::sale_order_id>("saleOrderId"), field<&T::note>("note"),
                           field<&T::items>("items"));
    }
};
