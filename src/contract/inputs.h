// The structured arguments of the commands (`input` or `filter`), as plain
// values decoded from the page's JSON. A top-level type names the key it
// comes under (`argument_key`); nested types have none. Decoding checks the
// shape only: every trim, limit, range and allowed word is the receiving
// command's to apply.
#pragma once

#include "contract/fields.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Catalogue

struct ProductConversionUnitInput {
    // Only the table in fields() ties these members to JSON. One added here and left out there
    // would keep its initial value after a successful decode, with no refusal to tell.
    std::string unit;
    // The 0 stands only until decoding fills it: the key is required, so leaving it out gives
    // "missing field `factor`" and never reads as 0.
    int64_t factor = 0;
    int64_t sale_price = 0;

    static constexpr auto fields()
    {
        using T = ProductConversionUnitInput;
        // From an array the values go by position: ["box", 12, 5000] gives unit "box", factor 12
        // and sale_price 5000, while two or four values are refused for their number.
        return field_table("ProductConversionUnitInput", field<&T::unit>("unit"), field<&T::factor>("factor"),
                           field<&T::sale_price>("salePrice"));
    }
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
    // A list of a described type, so decode_list clears it and reads each element through
    // decode_record. A fault inside passes up unchanged: a second unit without its factor gives
    // "missing field `factor`", with neither this key nor the position.
    std::vector<ProductConversionUnitInput> conversion_units;

    static constexpr auto fields()
    {
        using T = ProductFieldsInput;
        // Faulty values are met in the byte order of their keys, not in this order: if `name` and
        // `barcode` are both of the wrong kind, the fault in `barcode` is reported. Missing keys
        // are looked for only after every present one has decoded, and then in this order, `name`
        // first.
        return field_table("ProductFieldsInput", field<&T::name>("name"), field<&T::barcode>("barcode"),
                           field<&T::sale_price>("salePrice"), field<&T::latest_cost>("latestCost"),
                           field<&T::stock>("stock"), field<&T::unit>("unit"), field<&T::low_stock>("lowStock"),
                           field<&T::status>("status"), field<&T::conversion_units>("conversionUnits"));
    }
};

struct ImageUpload {
    std::string original_name;
    std::string mime_type;  // as the page reports it, possibly empty
    std::vector<uint8_t> bytes;

    static constexpr auto fields()
    {
        using T = ImageUpload;
        return field_table("ImageUpload", field<&T::original_name>("originalName"), field<&T::mime_type>("mimeType"),
                           field<&T::bytes>("bytes"));
    }
};

struct CreateProductInput {
    static constexpr std::string_view argument_key = "input";
    ProductFieldsInput product;
    std::vector<ImageUpload> images;
    // Decoding does not compare it with images: two pictures have the positions 0 and 1, yet 2
    // decodes as well. When images is empty, even the initial 0 is no position in it.
    size_t cover_image_index = 0;

    static constexpr auto fields()
    {
        using T = CreateProductInput;
        return field_table("CreateProductInput", field<&T::product>("product"), field<&T::images>("images"),
                           field<&T::cover_image_index>("coverImageIndex"));
    }
};

struct UpdateProductInput {
    static constexpr std::string_view argument_key = "input";
    int64_t id = 0;
    ProductFieldsInput product;
    std::vector<int64_t> retained_image_ids;
    std::vector<ImageUpload> new_images;
    // With three retained ids and two new images, 0 to 2 fall on the kept pictures, 3 and 4 on the
    // new ones. Dropping one id moves the index of each new picture down by one.
    size_t cover_image_index = 0;  // over the kept pictures, then the new ones

    static constexpr auto fields()
    {
        using T = UpdateProductInput;
        return field_table("UpdateProductInput", field<&T::id>("id"), field<&T::product>("product"),
                           field<&T::retained_image_ids>("retainedImageIds"), field<&T::new_images>("newImages"),
                           field<&T::cover_image_index>("coverImageIndex"));
    }
};

// A key that the table does not list matches no decoder and is passed over. A misspelt one
// therefore shows only through the field it was meant for: `actualstock` leads to "missing field
// `actualStock`".
struct StockAdjustmentInput {
    static constexpr std::string_view argument_key = "input";
    int64_t product_id = 0;
    int64_t actual_stock = 0;
    std::string reason;

    static constexpr auto fields()
    {
        using T = StockAdjustmentInput;
        return field_table("StockAdjustmentInput", field<&T::product_id>("productId"),
                           field<&T::actual_stock>("actualStock"), field<&T::reason>("reason"));
    }
};

struct ProductStatusInput {
    static constexpr std::string_view argument_key = "input";
    std::vector<int64_t> product_ids;
    std::string status;

    static constexpr auto fields()
    {
        using T = ProductStatusInput;
        return field_table("ProductStatusInput", field<&T::product_ids>("productIds"), field<&T::status>("status"));
    }
};

// Sales

struct SaleLineInput {
    int64_t product_id = 0;
    int64_t quantity = 0;
    int64_t unit_price = 0;

    static constexpr auto fields()
    {
        using T = SaleLineInput;
        // Exchanging two entries would compile and leave the object form working, but the array
        // [3, 2, 1500] would no longer mean product 3, quantity 2, price 1500. All three are
        // int64_t, so no kind check would notice.
        return field_table("SaleLineInput", field<&T::product_id>("productId"), field<&T::quantity>("quantity"),
                           field<&T::unit_price>("unitPrice"));
    }
};

// The object of a draft also decodes as a CheckoutInput, with `id` and `label` passed over and
// draft_id none. The reverse fails with "missing field `id`", since no key may be left out here.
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

struct CheckoutInput {
    static constexpr std::string_view argument_key = "input";
    // Optional because its entry below lets the key be absent: no decoder runs then, and the
    // member keeps its initial state. In a plain std::string the omission would look like an empty
    // text.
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
        // Only the object form honours the absence. In an array draftId holds the first position
        // and all seven values must be there, so a call without an open order sends null in front
        // and does not start with the customer's name.
        return field_table("CheckoutInput", field_may_be_absent<&T::draft_id>("draftId"),
                           field<&T::customer_name>("customerName"), field<&T::customer_phone>("customerPhone"),
                           field<&T::note>("note"), field<&T::payment_method>("paymentMethod"),
                           field<&T::cash_received>("cashReceived"), field<&T::items>("items"));
    }
};

struct SaleHistoryFilter {
    static constexpr std::string_view argument_key = "filter";
    std::string from_date;
    std::string to_date;
    std::string keyword;

    static constexpr auto fields()
    {
        using T = SaleHistoryFilter;
        return field_table("SaleHistoryFilter", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"),
                           field<&T::keyword>("keyword"));
    }
};

struct ReturnLineInput {
    int64_t sale_order_item_id = 0;
    int64_t quantity = 0;

    static constexpr auto fields()
    {
        using T = ReturnLineInput;
        return field_table("ReturnLineInput", field<&T::sale_order_item_id>("saleOrderItemId"),
                           field<&T::quantity>("quantity"));
    }
};

// In the array form the lines fill one position as a list of their own: [7, "torn", [[31, 2]]]
// gives sale_order_id 7, note "torn" and one line with sale_order_item_id 31 and quantity 2.
struct SaleReturnInput {
    static constexpr std::string_view argument_key = "input";
    int64_t sale_order_id = 0;
    std::string note;
    std::vector<ReturnLineInput> items;

    static constexpr auto fields()
    {
        using T = SaleReturnInput;
        return field_table("SaleReturnInput", field<&T::sale_order_id>("saleOrderId"), field<&T::note>("note"),
                           field<&T::items>("items"));
    }
};

// Purchases and debts

struct PurchaseLineInput {
    int64_t product_id = 0;
    int64_t quantity = 0;
    int64_t unit_cost = 0;

    static constexpr auto fields()
    {
        using T = PurchaseLineInput;
        // Differs from SaleLineInput only in the third key. An object with `unitPrice` is refused
        // here as "missing field `unitCost`", but the array [3, 2, 900] fits either type, so
        // decoding cannot tell the two apart there.
        return field_table("PurchaseLineInput", field<&T::product_id>("productId"), field<&T::quantity>("quantity"),
                           field<&T::unit_cost>("unitCost"));
    }
};

struct CreatePurchaseInput {
    static constexpr std::string_view argument_key = "input";
    std::string purchase_date;
    std::string supplier_name;
    std::string note;
    std::string payment_status;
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
    std::string from_date;
    std::string to_date;
    // Its key is `supplier`, where CreatePurchaseInput reads `supplierName`. Keys are compared
    // exactly, so neither is taken for the other.
    std::string supplier;
    std::string payment_status;

    static constexpr auto fields()
    {
        using T = PurchaseHistoryFilter;
        return field_table("PurchaseHistoryFilter", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"),
                           field<&T::supplier>("supplier"), field<&T::payment_status>("paymentStatus"));
    }
};

struct DebtAccountFilter {
    static constexpr std::string_view argument_key = "filter";
    // The debt inputs below carry this member under the same key, each with its own table entry,
    // so a change of its type or key has to be made in each.
    std::string party_kind;
    std::string keyword;

    static constexpr auto fields()
    {
        using T = DebtAccountFilter;
        return field_table("DebtAccountFilter", field<&T::party_kind>("partyKind"), field<&T::keyword>("keyword"));
    }
};

struct CreateDebtAccountInput {
    static constexpr std::string_view argument_key = "input";
    std::string party_kind;
    std::string name;
    std::string phone;
    std::string note;

    static constexpr auto fields()
    {
        using T = CreateDebtAccountInput;
        return field_table("CreateDebtAccountInput", field<&T::party_kind>("partyKind"), field<&T::name>("name"),
                           field<&T::phone>("phone"), field<&T::note>("note"));
    }
};

struct DebtHistoryFilter {
    static constexpr std::string_view argument_key = "filter";
    std::string party_kind;
    int64_t account_id = 0;

    static constexpr auto fields()
    {
        using T = DebtHistoryFilter;
        return field_table("DebtHistoryFilter", field<&T::party_kind>("partyKind"), field<&T::account_id>("accountId"));
    }
};

struct RecordDebtTransactionInput {
    static constexpr std::string_view argument_key = "input";
    std::string party_kind;
    int64_t account_id = 0;
    std::string operation;
    int64_t amount = 0;
    std::string note;

    static constexpr auto fields()
    {
        using T = RecordDebtTransactionInput;
        return field_table("RecordDebtTransactionInput", field<&T::party_kind>("partyKind"),
                           field<&T::account_id>("accountId"), field<&T::operation>("operation"),
                           field<&T::amount>("amount"), field<&T::note>("note"));
    }
};

struct AdjustDebtBalanceInput {
    static constexpr std::string_view argument_key = "input";
    std::string party_kind;
    int64_t account_id = 0;
    int64_t new_balance = 0;
    std::string reason;

    static constexpr auto fields()
    {
        using T = AdjustDebtBalanceInput;
        return field_table("AdjustDebtBalanceInput", field<&T::party_kind>("partyKind"),
                           field<&T::account_id>("accountId"), field<&T::new_balance>("newBalance"),
                           field<&T::reason>("reason"));
    }
};

// Today, reports and backups

struct CreateExpenseInput {
    static constexpr std::string_view argument_key = "input";
    int64_t amount = 0;
    std::string category;
    std::string description;

    static constexpr auto fields()
    {
        using T = CreateExpenseInput;
        return field_table("CreateExpenseInput", field<&T::amount>("amount"), field<&T::category>("category"),
                           field<&T::description>("description"));
    }
};

// An object made for SaleHistoryFilter decodes here too, as its `keyword` is passed over. Its
// array form does not, because three values are one too many.
struct ReportFilter {
    static constexpr std::string_view argument_key = "filter";
    std::string from_date;
    std::string to_date;

    static constexpr auto fields()
    {
        using T = ReportFilter;
        return field_table("ReportFilter", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"));
    }
};

struct RestoreBackupInput {
    static constexpr std::string_view argument_key = "input";
    int64_t backup_id = 0;
    std::string confirmation;

    static constexpr auto fields()
    {
        using T = RestoreBackupInput;
        return field_table("RestoreBackupInput", field<&T::backup_id>("backupId"),
                           field<&T::confirmation>("confirmation"));
    }
};

// Settings

struct StoreSettingsInput {
    static constexpr std::string_view argument_key = "input";
    std::string store_name;
    std::string store_phone;
    std::string store_address;

    static constexpr auto fields()
    {
        using T = StoreSettingsInput;
        // There is no partial update in this form: a key left out is a refusal, not a request to
        // keep the stored value, so each call carries all three.
        return field_table("StoreSettingsInput", field<&T::store_name>("storeName"),
                           field<&T::store_phone>("storePhone"), field<&T::store_address>("storeAddress"));
    }
};

// A further setting added with field<> refuses every call that does not send its key yet. A
// std::optional<std::string> member with field_may_be_absent lets such calls through as none.
struct PrinterSettingsInput {
    static constexpr std::string_view argument_key = "input";
    std::string printer_name;
    std::string paper_size;

    static constexpr auto fields()
    {
        using T = PrinterSettingsInput;
        return field_table("PrinterSettingsInput", field<&T::printer_name>("printerName"),
                           field<&T::paper_size>("paperSize"));
    }
};

struct QrSettingsInput {
    static constexpr std::string_view argument_key = "input";
    std::string bank_name;
    std::string account_number;
    std::string account_holder;
    std::string qr_image_mime_type;
    std::vector<uint8_t> qr_image_bytes;
    // Does not relax the other keys: even when it is true, `qrImageMimeType` and `qrImageBytes`
    // must be present, because no entry of the table depends on another member's value.
    bool remove_image = false;

    static constexpr auto fields()
    {
        using T = QrSettingsInput;
        // From an object, `qrImageBytes` is decoded before `removeImage`, following the byte order
        // of the keys, so the picture has been read by the time the flag is known.
        return field_table("QrSettingsInput", field<&T::bank_name>("bankName"),
                           field<&T::account_number>("accountNumber"), field<&T::account_holder>("accountHolder"),
                           field<&T::qr_image_mime_type>("qrImageMimeType"), field<&T::qr_image_bytes>("qrImageBytes"),
                           field<&T::remove_image>("removeImage"));
    }
};
