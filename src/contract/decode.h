// Reading the commands' arguments out of the call's argument object.
//
// Decoding checks shape only (JSON kind, integer width). A value that does not
// decode yields one English detail naming the first fault; the dispatcher
// wraps it as "invalid args `{key}` for command `{command}`: {detail}".
#pragma once

#include "contract/inputs.h"
#include "contract/json_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The words by which refusals name the integer widths.
namespace type_words {
inline constexpr std::string_view integer = "int64_t";
inline constexpr std::string_view index = "size_t";
inline constexpr std::string_view byte = "uint8_t";
}

// A refusal detail; none means the value decoded.
using DecodeFault = std::optional<std::string>;

// The arguments as the call carried them.
struct CommandArguments {
    bool bytes_payload = false;     // the page sent raw bytes instead of JSON
    JsonValue const* value = nullptr;  // the parsed argument value (an object, normally)
};

// The description of a value found where another was expected, e.g.
// integer `5`, floating point `5.0`, string "a\"b", sequence, map.
std::string describe_unexpected(JsonValue const& value);
// Fewest digits that read back; plain notation for powers -5..15, else 1e+16.
std::string float_text(double value);
// A text between double quotes, with quotes, backslashes, control and other
// unprintable characters and combining marks escaped.
std::string quoted_text(std::string_view text);

// The value rules of the field types.
DecodeFault decode_value(JsonValue const& value, int64_t& out);
DecodeFault decode_value(JsonValue const& value, size_t& out);  // the index type
DecodeFault decode_value(JsonValue const& value, std::string& out);
DecodeFault decode_value(JsonValue const& value, std::optional<std::string>& out);
DecodeFault decode_value(JsonValue const& value, bool& out);
DecodeFault decode_value(JsonValue const& value, std::vector<uint8_t>& out);
DecodeFault decode_value(JsonValue const& value, std::vector<int64_t>& out);

// One per input type, top-level or nested: by keys from an object, by
// position from an array.
DecodeFault decode_record(JsonValue const& value, ProductConversionUnitInput& out);
DecodeFault decode_record(JsonValue const& value, ProductFieldsInput& out);
DecodeFault decode_record(JsonValue const& value, ImageUpload& out);
DecodeFault decode_record(JsonValue const& value, CreateProductInput& out);
DecodeFault decode_record(JsonValue const& value, UpdateProductInput& out);
DecodeFault decode_record(JsonValue const& value, StockAdjustmentInput& out);
DecodeFault decode_record(JsonValue const& value, ProductStatusInput& out);
DecodeFault decode_record(JsonValue const& value, SaleLineInput& out);
DecodeFault decode_record(JsonValue const& value, SaleDraftInput& out);
DecodeFault decode_record(JsonValue const& value, CheckoutInput& out);
DecodeFault decode_record(JsonValue const& value, SaleHistoryFilter& out);
DecodeFault decode_record(JsonValue const& value, ReturnLineInput& out);
DecodeFault decode_record(JsonValue const& value, SaleReturnInput& out);
DecodeFault decode_record(JsonValue const& value, PurchaseLineInput& out);
DecodeFault decode_record(JsonValue const& value, CreatePurchaseInput& out);
DecodeFault decode_record(JsonValue const& value, PurchaseHistoryFilter& out);
DecodeFault decode_record(JsonValue const& value, DebtAccountFilter& out);
DecodeFault decode_record(JsonValue const& value, CreateDebtAccountInput& out);
DecodeFault decode_record(JsonValue const& value, DebtHistoryFilter& out);
DecodeFault decode_record(JsonValue const& value, RecordDebtTransactionInput& out);
DecodeFault decode_record(JsonValue const& value, AdjustDebtBalanceInput& out);
DecodeFault decode_record(JsonValue const& value, CreateExpenseInput& out);
DecodeFault decode_record(JsonValue const& value, ReportFilter& out);
DecodeFault decode_record(JsonValue const& value, RestoreBackupInput& out);
DecodeFault decode_record(JsonValue const& value, StoreSettingsInput& out);
DecodeFault decode_record(JsonValue const& value, PrinterSettingsInput& out);
DecodeFault decode_record(JsonValue const& value, QrSettingsInput& out);

// The value under the key, or the lookup's detail (bytes payload, absent key).
struct ArgumentLookup {
    JsonValue const* value = nullptr;
    std::string fault;  // set when value is null
};
ArgumentLookup command_argument_value(std::string_view command, std::string_view key, CommandArguments const& args);

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view detail);

// A decoded argument or the call's whole refusal text.
template<typename T>
struct DecodedArgument {
    std::optional<T> value;
    std::string refusal;  // set when value is none
};

template<typename T>
DecodedArgument<T> decode_argument(std::string_view command, std::string_view key, CommandArguments const& args)
{
    ArgumentLookup lookup = command_argument_value(command, key, args);
    if (!lookup.value)
        return {std::nullopt, invalid_args_text(key, command, lookup.fault)};
    T out {};
    DecodeFault fault;
    if constexpr (requires { decode_value(*lookup.value, out); })
        fault = decode_value(*lookup.value, out);
    else
        fault = decode_record(*lookup.value, out);
    if (fault)
        return {std::nullopt, invalid_args_text(key, command, *fault)};
    return {std::move(out), {}};
}
