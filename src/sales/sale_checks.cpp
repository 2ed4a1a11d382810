/*
 * Cleans and checks sale input before a command opens its transaction, and does the bounded
 * arithmetic that checkout repeats inside one. check_sale_lines and add_line_amount both rest on
 * checked_amount, so the two hold a line to the same limit. Only add_line_amount bounds the
 * running total: a cart can pass check_sale_lines and still be refused for its sum. Draft ids are
 * reduced to 32 bare digits and then regrouped, so each id has one spelling for the lookups by
 * equality.
 */
#include "sales/sale_checks.h"

#include "lib/message_template.h"
#include "lib/text.h"
#include "sales/sales_messages.h"

#include <unordered_set>

namespace {

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lower_hex(char c) { return (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c; }

// The 32 digits of a UUID written as 32 digits or in the hyphenated groups.
std::optional<std::string> uuid_digits(std::string_view text)
{
    std::string digits;
    if (text.size() == 32) {
        for (char c : text) {
            if (!is_hex_digit(c))
                return std::nullopt;
            digits += lower_hex(c);
        }
        return digits;
    }
    if (text.size() != 36)
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        // The groups start at 0, 9, 14, 19 and 24, which puts the hyphens at 8, 13, 18 and 23; a
        // hyphen elsewhere fails the hex test.
        bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_place) {
            if (text[i] != '-')
                return std::nullopt;
        } else if (!is_hex_digit(text[i])) {
            return std::nullopt;
        } else {
            digits += lower_hex(text[i]);
        }
    }
    return digits;
}

}

std::optional<int64_t> checked_amount(int64_t a, int64_t b, int64_t max)
{
    int64_t product = 0;
    // Overflow is tested first, so a wrapped product is never compared with the bounds. It can
    // happen with a quantity and price that each pass their own limit: 10^9 × 10^12 is 10^21,
    // beyond 64 bits.
    if (__builtin_mul_overflow(a, b, &product) || product < 1 || product > max)
        return std::nullopt;
    return product;
}

std::optional<int64_t> checked_sum(int64_t a, int64_t b, int64_t max)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum) || sum > max)
        return std::nullopt;
    return sum;
}

Result<int64_t> add_line_amount(int64_t quantity, int64_t unit_price, int64_t& total, std::string_view total_too_large)
{
    auto amount = checked_amount(quantity, unit_price, limits::sale_amount_max);
    if (!amount)
        return validation(sales_messages::line_total_too_large);
    auto sum = checked_sum(total, *amount, limits::sale_amount_max);
    if (!sum)
        return validation(total_too_large);
    total = *sum;
    return *amount;
}

Result<void> check_sale_lines(std::span<SaleLineInput const> lines, EmptyLines empty)
{
    if (lines.size() > limits::sale_lines_max)
        return validation(fill_template(sales_messages::too_many_lines_template, {std::to_string(limits::sale_lines_max)}));
    if (lines.empty()) {
        if (empty == EmptyLines::Allowed)
            return {};
        return validation(sales_messages::no_lines);
    }
    // A product may stand on one line only: checkout reads the stock of all lines before it moves
    // any, so a second line would expect a stock that the first had already lowered.
    std::unordered_set<int64_t> seen;
    seen.reserve(lines.size());
    for (SaleLineInput const& line : lines) {
        bool shape_ok = line.product_id >= 1 && line.quantity >= 1 && line.quantity <= limits::sale_quantity_max
            && line.unit_price >= 1 && line.unit_price <= limits::sale_unit_price_max;
        if (!shape_ok || !seen.insert(line.product_id).second)
            return validation(sales_messages::lines_invalid);
        if (!checked_amount(line.quantity, line.unit_price, limits::sale_amount_max))
            return validation(sales_messages::line_total_too_large);
    }
    return {};
}

Result<std::string> check_draft_id(std::string_view text)
{
    std::string cleaned = clean_text(text, limits::draft_id_chars);
    // A view into `cleaned`, trimmed without copying. Braces add 2 characters to the 36 and
    // "urn:uuid:" adds 9, hence 38 and 45; what matches neither goes on whole to uuid_digits.
    std::string_view body = cleaned;
    // The braced and the URN forms wrap the 36-character form only.
    if (body.size() == 38 && body.front() == '{' && body.back() == '}')
        body = body.substr(1, 36);
    else if (body.size() == 45 && body.starts_with("urn:uuid:"))
        body.remove_prefix(9);
    auto digits = uuid_digits(body);
    if (!digits)
        return validation(sales_messages::draft_id_invalid);
    // The digits carry no hyphens here, so the groups start at 0, 8, 12, 16 and 20.
    std::string canonical = digits->substr(0, 8) + '-' + digits->substr(8, 4) + '-' + digits->substr(12, 4) + '-'
        + digits->substr(16, 4) + '-' + digits->substr(20, 12);
    return canonical;
}

Result<std::optional<std::string>> check_optional_draft_id(std::optional<std::string> const& text)
{
    if (!text)
        return std::optional<std::string>{};
    return std::optional<std::string>{TRY(check_draft_id(*text))};
}

Result<PaymentMethod> parse_payment_method(std::string_view text)
{
    if (auto method = payment_method_of(text))
        return *method;
    return validation(sales_messages::payment_method_invalid);
}

Result<std::string> check_phone_chars(std::string_view text)
{
    std::string phone = clean_text(text, limits::customer_phone_chars);
    for (char c : phone) {
        bool allowed = (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.';
        if (!allowed)
            return validation(sales_messages::phone_invalid);
    }
    return phone;
}

std::string clean_note(std::string_view text) { return clean_text(text, limits::sale_note_chars); }

Result<std::string> check_lookup_date(std::string_view text)
{
    // The length is settled before the places are read: "2024-1-05" has nine bytes and stops here.
    if (text.size() != 10)
        return validation(sales_messages::lookup_date_invalid);
    for (size_t i = 0; i < text.size(); ++i) {
        bool ok = (i == 4 || i == 7) ? text[i] == '-' : (text[i] >= '0' && text[i] <= '9');
        if (!ok)
            return validation(sales_messages::lookup_date_invalid);
    }
    return std::string(text);
}
