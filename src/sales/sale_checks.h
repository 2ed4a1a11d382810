// The checks that the sale commands share: an order's lines, an open order's
// identifier, the payment method, the customer's phone, the note and the
// history's lookup dates. Each is a pure function of its input: it answers
// the cleaned value or a Validation error with a fixed sentence, and never
// opens the database.
#pragma once

#include "contract/payment_method.h"
#include "lib/error.h"
#include "sales/sales_contract.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace limits {
inline constexpr size_t sale_lines_max = 200;
inline constexpr int64_t sale_quantity_max = 1'000'000'000;
inline constexpr int64_t sale_unit_price_max = 1'000'000'000'000;
inline constexpr int64_t sale_amount_max = 1'000'000'000'000'000;  // a line, an order, cash received
inline constexpr size_t draft_id_chars = 64;
inline constexpr size_t draft_label_chars = 50;
inline constexpr size_t customer_name_chars = 200;
inline constexpr size_t customer_phone_chars = 30;
inline constexpr size_t sale_note_chars = 500;
inline constexpr size_t history_keyword_chars = 100;
inline constexpr size_t history_rows_max = 500;
inline constexpr int64_t sale_stock_max = 1'000'000'000;
}

enum class EmptyLines { Allowed, Refused };

// More than 200 lines first; then, line by line, the first failing line
// decides (its id, quantity, price or repeat before its total).
Result<void> check_sale_lines(std::span<SaleLineInput const> lines, EmptyLines empty);

// The UUID in any of its four written forms, answered as 36 lower-case
// characters in the groups 8-4-4-4-12.
Result<std::string> check_draft_id(std::string_view text);
// Absent means no open order; any text, an empty one too, must be an id.
Result<std::optional<std::string>> check_optional_draft_id(std::optional<std::string> const& text);

// Exactly "cash", "transfer" or "debt" (payment_method_of), else refused.
Result<PaymentMethod> parse_payment_method(std::string_view text);

// Cleaned to 30 characters first, so a bad character behind the cut does
// not count; digits, blank, "+", "-" and "." only. Empty is allowed.
Result<std::string> check_phone_chars(std::string_view text);

std::string clean_note(std::string_view text);

// Ten bytes "dddd-dd-dd"; month and day are not compared with the calendar.
Result<std::string> check_lookup_date(std::string_view text);

// a × b when it lies in 1..max without overflowing 64 bits.
std::optional<int64_t> checked_amount(int64_t a, int64_t b, int64_t max);
// a + b when it stays at most max without overflowing 64 bits.
std::optional<int64_t> checked_sum(int64_t a, int64_t b, int64_t max);
// One line's quantity × unit price, added to `total`: the line's amount.
// Past the sale limit the line is "line_total_too_large", the total
// `total_too_large`; `total` is then left as it was.
Result<int64_t> add_line_amount(int64_t quantity, int64_t unit_price, int64_t& total, std::string_view total_too_large);
