#include "contract/decode.h"

#include "lib/error.h"


#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <span>

std::string float_text(double value)
{
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)error;
    std::string_view text(buffer, size_t(end - buffer));
    std::string out;
    if (!text.empty() && text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::string_view exponent_text = text.substr(e + 1);
    bool exponent_negative = exponent_text.front() == '-';
    exponent_text.remove_prefix(1);  // the sign
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    if (exponent_negative)
        exponent = -exponent;

    if (exponent >= -5 && exponent <= 15) {
        if (exponent >= 0) {
            size_t whole = size_t(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
                out += ".0";
            } else {
                out += digits.substr(0, whole);
                out += '.';
                out += digits.substr(whole);
            }
        } else {
            out += "0.";
            out.append(size_t(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    out += std::to_string(std::abs(exponent));
    return out;
}

std::string quoted_text(std::string_view text)
{
    // The same quoting as an error's debug form, so a found string reads
    // alike in every refusal and start-up message.
    return quoted_debug_text(text);
}

std::string describe_unexpected(JsonValue const& value)
{
    switch (value.kind()) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Boolean: return value.as_boolean() ? "boolean `true`" : "boolean `false`";
    case JsonValue::Kind::PositiveInteger: return "integer `" + std::to_string(value.as_positive()) + "`";
    case JsonValue::Kind::NegativeInteger: return "integer `" + std::to_string(value.as_negative()) + "`";
    case JsonValue::Kind::Float: return "floating point `" + float_text(value.as_float()) + "`";
    case JsonValue::Kind::String: return "string " + quoted_text(value.as_string());
    case JsonValue::Kind::Array: return "sequence";
    case JsonValue::Kind::Object: return "map";
    }
    return "null";
}

namespace {

std::string invalid_type(JsonValue const& value, std::string_view expected)
{
    std::string out = "invalid type: ";
    out += describe_unexpected(value);
    out += ", expected ";
    out += expected;
    return out;
}

std::string invalid_value(JsonValue const& value, std::string_view expected)
{
    std::string out = "invalid value: ";
    out += describe_unexpected(value);
    out += ", expected ";
    out += expected;
    return out;
}

constexpr std::string_view a_string = "a string";
constexpr std::string_view a_boolean = "a boolean";
constexpr std::string_view a_sequence = "a sequence";

DecodeFault decode_byte(JsonValue const& value, uint8_t& out)
{
    switch (value.kind()) {
    case JsonValue::Kind::PositiveInteger:
        if (value.as_positive() > 255)
            return invalid_value(value, type_words::byte);
        out = uint8_t(value.as_positive());
        return {};
    case JsonValue::Kind::NegativeInteger: return invalid_value(value, type_words::byte);
    default: return invalid_type(value, type_words::byte);
    }
}

template<typename Element, typename DecodeElement>
DecodeFault decode_list(JsonValue const& value, std::vector<Element>& out, DecodeElement decode_element)
{
    if (value.kind() != JsonValue::Kind::Array)
        return invalid_type(value, a_sequence);
    size_t size = value.array_size();
    out.clear();
    // Grown as elements decode, never reserved from the count the caller
    // sent: a huge array of bad elements ends at its first one.
    if (auto const* items = value.array_items()) {
        for (auto const& item : *items) {
            Element element {};
            if (auto fault = decode_element(item, element))
                return fault;
            out.push_back(std::move(element));
        }
        return {};
    }
    for (size_t i = 0; i < size; ++i) {
        Element element {};
        if (auto fault = decode_element(value.array_element(i), element))
            return fault;
        out.push_back(std::move(element));
    }
    return {};
}

}

DecodeFault decode_value(JsonValue const& value, int64_t& out)
{
    switch (value.kind()) {
    case JsonValue::Kind::PositiveInteger:
        if (value.as_positive() > uint64_t(std::numeric_limits<int64_t>::max()))
            return invalid_value(value, type_words::integer);
        out = int64_t(value.as_positive());
        return {};
    case JsonValue::Kind::NegativeInteger: out = value.as_negative(); return {};
    default: return invalid_type(value, type_words::integer);
    }
}

DecodeFault decode_value(JsonValue const& value, size_t& out)
{
    switch (value.kind()) {
    case JsonValue::Kind::PositiveInteger: out = size_t(value.as_positive()); return {};
    case JsonValue::Kind::NegativeInteger: return invalid_value(value, type_words::index);
    default: return invalid_type(value, type_words::index);
    }
}

DecodeFault decode_value(JsonValue const& value, std::string& out)
{
    if (value.kind() != JsonValue::Kind::String)
        return invalid_type(value, a_string);
    out = value.as_string();
    return {};
}

DecodeFault decode_value(JsonValue const& value, std::optional<std::string>& out)
{
    if (value.kind() == JsonValue::Kind::Null) {
        out.reset();
        return {};
    }
    if (value.kind() != JsonValue::Kind::String)
        return invalid_type(value, a_string);
    out = value.as_string();
    return {};
}

DecodeFault decode_value(JsonValue const& value, bool& out)
{
    if (value.kind() != JsonValue::Kind::Boolean)
        return invalid_type(value, a_boolean);
    out = value.as_boolean();
    return {};
}

DecodeFault decode_value(JsonValue const& value, std::vector<uint8_t>& out)
{
    if (value.kind() == JsonValue::Kind::Array) {
        if (auto bytes = value.array_bytes()) {
            out.assign(bytes->begin(), bytes->end());  // every element already is a byte
            return {};
        }
    }
    return decode_list(value, out, decode_byte);
}

DecodeFault decode_value(JsonValue const& value, std::vector<int64_t>& out)
{
    return decode_list(value, out, [](JsonValue const& item, int64_t& element) { return decode_value(item, element); });
}

namespace {

template<typename Record>
struct Field {
    std::string_view key;
    DecodeFault (*decode)(JsonValue const&, Record&);
    bool may_be_absent = false;  // absent means none (only an optional text)
};

template<typename>
struct MemberOf;
template<typename C, typename M>
struct MemberOf<M C::*> {
    using Class = C;
    using Type = M;
};

template<typename T>
concept InputRecord = requires(JsonValue const& v, T& r) { decode_record(v, r); };

template<typename T>
DecodeFault decode_field_value(JsonValue const& value, T& out)
{
    if constexpr (InputRecord<T>)
        return decode_record(value, out);
    else
        return decode_value(value, out);
}

template<typename T>
DecodeFault decode_field_value(JsonValue const& value, std::vector<T>& out)
    requires InputRecord<T>
{
    return decode_list(value, out, [](JsonValue const& item, T& element) { return decode_record(item, element); });
}

template<auto member>
DecodeFault decode_member(JsonValue const& value, typename MemberOf<decltype(member)>::Class& record)
{
    return decode_field_value(value, record.*member);
}

template<auto member>
constexpr Field<typename MemberOf<decltype(member)>::Class> field(std::string_view key, bool may_be_absent = false)
{
    return {key, &decode_member<member>, may_be_absent};
}

template<typename Record, size_t count>
DecodeFault decode_fields(JsonValue const& value, Record& out, std::string_view type_name, std::array<Field<Record>, count> const& fields)
{
    if (value.kind() == JsonValue::Kind::Object) {
        std::array<bool, count> present {};
        // Members are held sorted by their keys' bytes.
        for (auto const& member : value.members()) {
            for (size_t i = 0; i < count; ++i) {
                if (fields[i].key != member.key)
                    continue;
                present[i] = true;
                if (auto fault = fields[i].decode(member.value, out))
                    return fault;
                break;
            }
        }
        for (size_t i = 0; i < count; ++i) {
            if (!present[i] && !fields[i].may_be_absent)
                return "missing field `" + std::string(fields[i].key) + "`";
        }
        return {};
    }
    if (value.kind() == JsonValue::Kind::Array) {
        size_t size = value.array_size();
        for (size_t i = 0; i < count; ++i) {
            if (i >= size)
                return "invalid length " + std::to_string(size) + ", expected struct " + std::string(type_name) + " with "
                    + std::to_string(count) + " elements";
            auto const* items = value.array_items();
            DecodeFault fault = items ? fields[i].decode((*items)[i], out) : fields[i].decode(value.array_element(i), out);
            if (fault)
                return fault;
        }
        if (size > count)
            return "invalid length " + std::to_string(size) + ", expected fewer elements in array";
        return {};
    }
    return invalid_type(value, "struct " + std::string(type_name));
}

template<typename Record, typename... Fields>
DecodeFault decode_with(JsonValue const& value, Record& out, std::string_view type_name, Fields... fields)
{
    static std::array<Field<Record>, sizeof...(Fields)> const table {fields...};
    return decode_fields(value, out, type_name, table);
}

}

// Fields in declaration order: their position in the array form and the order
// in which absent keys are reported.

DecodeFault decode_record(JsonValue const& v, ProductConversionUnitInput& out)
{
    using T = ProductConversionUnitInput;
    return decode_with(v, out, "ProductConversionUnitInput", field<&T::unit>("unit"), field<&T::factor>("factor"),
                       field<&T::sale_price>("salePrice"));
}

DecodeFault decode_record(JsonValue const& v, ProductFieldsInput& out)
{
    using T = ProductFieldsInput;
    return decode_with(v, out, "ProductFieldsInput", field<&T::name>("name"), field<&T::barcode>("barcode"),
                       field<&T::sale_price>("salePrice"), field<&T::latest_cost>("latestCost"), field<&T::stock>("stock"),
                       field<&T::unit>("unit"), field<&T::low_stock>("lowStock"), field<&T::status>("status"),
                       field<&T::conversion_units>("conversionUnits"));
}

DecodeFault decode_record(JsonValue const& v, ImageUpload& out)
{
    using T = ImageUpload;
    return decode_with(v, out, "ImageUpload", field<&T::original_name>("originalName"), field<&T::mime_type>("mimeType"),
                       field<&T::bytes>("bytes"));
}

DecodeFault decode_record(JsonValue const& v, CreateProductInput& out)
{
    using T = CreateProductInput;
    return decode_with(v, out, "CreateProductInput", field<&T::product>("product"), field<&T::images>("images"),
                       field<&T::cover_image_index>("coverImageIndex"));
}

DecodeFault decode_record(JsonValue const& v, UpdateProductInput& out)
{
    using T = UpdateProductInput;
    return decode_with(v, out, "UpdateProductInput", field<&T::id>("id"), field<&T::product>("product"),
                       field<&T::retained_image_ids>("retainedImageIds"), field<&T::new_images>("newImages"),
                       field<&T::cover_image_index>("coverImageIndex"));
}

DecodeFault decode_record(JsonValue const& v, StockAdjustmentInput& out)
{
    using T = StockAdjustmentInput;
    return decode_with(v, out, "StockAdjustmentInput", field<&T::product_id>("productId"), field<&T::actual_stock>("actualStock"),
                       field<&T::reason>("reason"));
}

DecodeFault decode_record(JsonValue const& v, ProductStatusInput& out)
{
    using T = ProductStatusInput;
    return decode_with(v, out, "ProductStatusInput", field<&T::product_ids>("productIds"), field<&T::status>("status"));
}

DecodeFault decode_record(JsonValue const& v, SaleLineInput& out)
{
    using T = SaleLineInput;
    return decode_with(v, out, "SaleLineInput", field<&T::product_id>("productId"), field<&T::quantity>("quantity"),
                       field<&T::unit_price>("unitPrice"));
}

DecodeFault decode_record(JsonValue const& v, SaleDraftInput& out)
{
    using T = SaleDraftInput;
    return decode_with(v, out, "SaleDraftInput", field<&T::id>("id"), field<&T::label>("label"),
                       field<&T::customer_name>("customerName"), field<&T::customer_phone>("customerPhone"),
                       field<&T::note>("note"), field<&T::payment_method>("paymentMethod"),
                       field<&T::cash_received>("cashReceived"), field<&T::items>("items"));
}

DecodeFault decode_record(JsonValue const& v, CheckoutInput& out)
{
    using T = CheckoutInput;
    return decode_with(v, out, "CheckoutInput", field<&T::draft_id>("draftId", true),
                       field<&T::customer_name>("customerName"), field<&T::customer_phone>("customerPhone"),
                       field<&T::note>("note"), field<&T::payment_method>("paymentMethod"),
                       field<&T::cash_received>("cashReceived"), field<&T::items>("items"));
}

DecodeFault decode_record(JsonValue const& v, SaleHistoryFilter& out)
{
    using T = SaleHistoryFilter;
    return decode_with(v, out, "SaleHistoryFilter", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"),
                       field<&T::keyword>("keyword"));
}

DecodeFault decode_record(JsonValue const& v, ReturnLineInput& out)
{
    using T = ReturnLineInput;
    return decode_with(v, out, "ReturnLineInput", field<&T::sale_order_item_id>("saleOrderItemId"),
                       field<&T::quantity>("quantity"));
}

DecodeFault decode_record(JsonValue const& v, SaleReturnInput& out)
{
    using T = SaleReturnInput;
    return decode_with(v, out, "SaleReturnInput", field<&T::sale_order_id>("saleOrderId"), field<&T::note>("note"),
                       field<&T::items>("items"));
}

DecodeFault decode_record(JsonValue const& v, PurchaseLineInput& out)
{
    using T = PurchaseLineInput;
    return decode_with(v, out, "PurchaseLineInput", field<&T::product_id>("productId"), field<&T::quantity>("quantity"),
                       field<&T::unit_cost>("unitCost"));
}

DecodeFault decode_record(JsonValue const& v, CreatePurchaseInput& out)
{
    using T = CreatePurchaseInput;
    return decode_with(v, out, "CreatePurchaseInput", field<&T::purchase_date>("purchaseDate"),
                       field<&T::supplier_name>("supplierName"), field<&T::note>("note"),
                       field<&T::payment_status>("paymentStatus"), field<&T::items>("items"));
}

DecodeFault decode_record(JsonValue const& v, PurchaseHistoryFilter& out)
{
    using T = PurchaseHistoryFilter;
    return decode_with(v, out, "PurchaseHistoryFilter", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"),
                       field<&T::supplier>("supplier"), field<&T::payment_status>("paymentStatus"));
}

DecodeFault decode_record(JsonValue const& v, DebtAccountFilter& out)
{
    using T = DebtAccountFilter;
    return decode_with(v, out, "DebtAccountFilter", field<&T::party_kind>("partyKind"), field<&T::keyword>("keyword"));
}

DecodeFault decode_record(JsonValue const& v, CreateDebtAccountInput& out)
{
    using T = CreateDebtAccountInput;
    return decode_with(v, out, "CreateDebtAccountInput", field<&T::party_kind>("partyKind"), field<&T::name>("name"),
                       field<&T::phone>("phone"), field<&T::note>("note"));
}

DecodeFault decode_record(JsonValue const& v, DebtHistoryFilter& out)
{
    using T = DebtHistoryFilter;
    return decode_with(v, out, "DebtHistoryFilter", field<&T::party_kind>("partyKind"), field<&T::account_id>("accountId"));
}

DecodeFault decode_record(JsonValue const& v, RecordDebtTransactionInput& out)
{
    using T = RecordDebtTransactionInput;
    return decode_with(v, out, "RecordDebtTransactionInput", field<&T::party_kind>("partyKind"),
                       field<&T::account_id>("accountId"), field<&T::operation>("operation"), field<&T::amount>("amount"),
                       field<&T::note>("note"));
}

DecodeFault decode_record(JsonValue const& v, AdjustDebtBalanceInput& out)
{
    using T = AdjustDebtBalanceInput;
    return decode_with(v, out, "AdjustDebtBalanceInput", field<&T::party_kind>("partyKind"),
                       field<&T::account_id>("accountId"), field<&T::new_balance>("newBalance"), field<&T::reason>("reason"));
}

DecodeFault decode_record(JsonValue const& v, CreateExpenseInput& out)
{
    using T = CreateExpenseInput;
    return decode_with(v, out, "CreateExpenseInput", field<&T::amount>("amount"), field<&T::category>("category"),
                       field<&T::description>("description"));
}

DecodeFault decode_record(JsonValue const& v, ReportFilter& out)
{
    using T = ReportFilter;
    return decode_with(v, out, "ReportFilter", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"));
}

DecodeFault decode_record(JsonValue const& v, RestoreBackupInput& out)
{
    using T = RestoreBackupInput;
    return decode_with(v, out, "RestoreBackupInput", field<&T::backup_id>("backupId"), field<&T::confirmation>("confirmation"));
}

DecodeFault decode_record(JsonValue const& v, StoreSettingsInput& out)
{
    using T = StoreSettingsInput;
    return decode_with(v, out, "StoreSettingsInput", field<&T::store_name>("storeName"), field<&T::store_phone>("storePhone"),
                       field<&T::store_address>("storeAddress"));
}

DecodeFault decode_record(JsonValue const& v, PrinterSettingsInput& out)
{
    using T = PrinterSettingsInput;
    return decode_with(v, out, "PrinterSettingsInput", field<&T::printer_name>("printerName"),
                       field<&T::paper_size>("paperSize"));
}

DecodeFault decode_record(JsonValue const& v, QrSettingsInput& out)
{
    using T = QrSettingsInput;
    return decode_with(v, out, "QrSettingsInput", field<&T::bank_name>("bankName"),
                       field<&T::account_number>("accountNumber"), field<&T::account_holder>("accountHolder"),
                       field<&T::qr_image_mime_type>("qrImageMimeType"), field<&T::qr_image_bytes>("qrImageBytes"),
                       field<&T::remove_image>("removeImage"));
}

ArgumentLookup command_argument_value(std::string_view command, std::string_view key, CommandArguments const& args)
{
    if (args.bytes_payload)
        return {nullptr, "command " + std::string(command) + " expected a value for key " + std::string(key)
                             + " but the IPC call used a bytes payload"};
    if (args.value && args.value->is_object()) {
        if (JsonValue const* found = args.value->find(key))
            return {found, {}};
    }
    return {nullptr, "command " + std::string(command) + " missing required key " + std::string(key)};
}

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view detail)
{
    std::string out = "invalid args `";
    out += key;
    out += "` for command `";
    out += command;
    out += "`: ";
    out += detail;
    return out;
}
