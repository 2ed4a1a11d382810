/*
 * Turns parsed JSON values into the plain C++ types of command arguments, and words the refusal
 * when a value does not fit. Each decode_value overload checks the value's kind, then its range,
 * and writes its output only on success or through decode_list for the lists. A wrong kind gives
 * "invalid type" and a number out of range "invalid value", both built on describe_unexpected.
 * command_argument_value picks the value for a key beforehand, and invalid_args_text wraps a
 * decoding message with key and command.
 */
#include "contract/decode.h"

#include "lib/error.h"


#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <span>

// Takes the shortest digits that read back as the same double and lays them out anew: plain
// decimals for exponents from -5 to 15, otherwise an exponent. 100 gives "100.0", 0.00001 stays
// "0.00001" and 1e16 gives "1e16" with a sign, "1e+16". The value must be finite, because the text
// is split at its 'e'.
std::string float_text(double value)
{
    // The longest such text, as in -1.7976931348623157e+308, has 24 characters, so the conversion
    // cannot run out of room.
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
    // to_chars writes a sign in every case, and from_chars does not accept a '+', so it is taken
    // off and applied by hand.
    exponent_text.remove_prefix(1);  // the sign
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    if (exponent_negative)
        exponent = -exponent;

    if (exponent >= -5 && exponent <= 15) {
        if (exponent >= 0) {
            // The number of digits before the point: 1234.5 arrives as "1.2345e+03", so the digits
            // "12345" are cut after four. Where there are fewer digits than that, zeros fill up
            // and ".0" marks the number as a float.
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
            // 0.0015 has the digits "15" and the exponent -3, which puts two zeros after the
            // point.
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
    // Written without padding, so the "e-07" of to_chars becomes "e-7".
    out += std::to_string(std::abs(exponent));
    return out;
}

std::string quoted_text(std::string_view text)
{
    // The same quoting as an error's debug form, so a found string reads
    // alike in every refusal and start-up message.
    return quoted_debug_text(text);
}

// Scalars are shown with their value, lists and objects by kind alone, which keeps a message short
// however large the argument is.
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

DecodeError decode_detail::invalid_type(JsonValue const& value, std::string_view expected)
{
    std::string out = "invalid type: ";
    out += describe_unexpected(value);
    out += ", expected ";
    out += expected;
    return {std::move(out)};
}

namespace {

using decode_detail::invalid_type;
using decode_detail::decode_list;

// For a number of the right sort but outside the range: 256 or -1 for a byte comes here, while the
// string "1" is an invalid type.
DecodeError invalid_value(JsonValue const& value, std::string_view expected)
{
    std::string out = "invalid value: ";
    out += describe_unexpected(value);
    out += ", expected ";
    out += expected;
    return {std::move(out)};
}

constexpr std::string_view a_string = "a string";
constexpr std::string_view a_boolean = "a boolean";

Result<void, DecodeError> decode_byte(JsonValue const& value, uint8_t& out)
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

}

Result<void, DecodeError> decode_value(JsonValue const& value, int64_t& out)
{
    switch (value.kind()) {
    case JsonValue::Kind::PositiveInteger:
        // Compared as unsigned, before the cast: 9223372036854775807 passes and
        // 9223372036854775808 is refused instead of turning negative.
        if (value.as_positive() > uint64_t(std::numeric_limits<int64_t>::max()))
            return invalid_value(value, type_words::integer);
        out = int64_t(value.as_positive());
        return {};
    case JsonValue::Kind::NegativeInteger: out = value.as_negative(); return {};
    // Floats end here too, so 1.0 is refused although it is a whole number.
    default: return invalid_type(value, type_words::integer);
    }
}

Result<void, DecodeError> decode_value(JsonValue const& value, size_t& out)
{
    switch (value.kind()) {
    case JsonValue::Kind::PositiveInteger: out = size_t(value.as_positive()); return {};
    case JsonValue::Kind::NegativeInteger: return invalid_value(value, type_words::index);
    default: return invalid_type(value, type_words::index);
    }
}

Result<void, DecodeError> decode_value(JsonValue const& value, std::string& out)
{
    if (value.kind() != JsonValue::Kind::String)
        return invalid_type(value, a_string);
    out = value.as_string();
    return {};
}

Result<void, DecodeError> decode_value(JsonValue const& value, std::optional<std::string>& out)
{
    // Null empties the output, which may hold an earlier value; an empty string remains a present
    // one.
    if (value.kind() == JsonValue::Kind::Null) {
        out.reset();
        return {};
    }
    if (value.kind() != JsonValue::Kind::String)
        return invalid_type(value, a_string);
    out = value.as_string();
    return {};
}

Result<void, DecodeError> decode_value(JsonValue const& value, bool& out)
{
    if (value.kind() != JsonValue::Kind::Boolean)
        return invalid_type(value, a_boolean);
    out = value.as_boolean();
    return {};
}

Result<void, DecodeError> decode_value(JsonValue const& value, std::vector<uint8_t>& out)
{
    if (value.kind() == JsonValue::Kind::Array) {
        // Copies in one go where the array can offer its bytes; otherwise decode_list goes through
        // decode_byte, which also supplies the refusal.
        if (auto bytes = value.array_bytes()) {
            out.assign(bytes->begin(), bytes->end());  // every element already is a byte
            return {};
        }
    }
    return decode_list(value, out, decode_byte);
}

Result<void, DecodeError> decode_value(JsonValue const& value, std::vector<int64_t>& out)
{
    // The lambda settles on the int64_t overload; the bare name decode_value would leave open
    // which one is meant.
    return decode_list(value, out, [](JsonValue const& item, int64_t& element) { return decode_value(item, element); });
}

DecodeError decode_detail::array_too_short(size_t size, std::string_view type_name, size_t count)
{
    return DecodeError {"invalid length " + std::to_string(size) + ", expected struct " + std::string(type_name) + " with "
        + std::to_string(count) + " elements"};
}

DecodeError decode_detail::array_too_long(size_t size)
{
    return DecodeError {"invalid length " + std::to_string(size) + ", expected fewer elements in array"};
}

Result<JsonValue const*, DecodeError> command_argument_value(std::string_view command, std::string_view key, CommandArguments const& args)
{
    // Tested first, so that a call with a bytes payload is told so and not that its key is
    // missing.
    if (args.no_argument_text)
        return DecodeError {"command " + std::string(command) + " expected a value for key " + std::string(key)
                            + " but the IPC call used a bytes payload"};
    // Arguments that are absent or not an object end in the same refusal as an object without the
    // key.
    if (args.value && args.value->is_object()) {
        if (JsonValue const* found = args.value->find(key))
            return found;
    }
    return DecodeError {"command " + std::string(command) + " missing required key " + std::string(key)};
}

// For the key "name" of unit_create the text begins "invalid args `name` for command
// `unit_create`: " and the detail follows unchanged.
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
