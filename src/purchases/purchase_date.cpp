/*
 * Checks a date's layout, then its digits, then its place in the calendar, each step relying on
 * the one before: the fixed offsets need ten characters, and days_in_month needs a month from 1 to
 * 12.
 */
#include "purchases/purchase_date.h"

#include "purchases/purchase_messages.h"

#include <optional>

namespace {

// Only the ASCII digits: a full-width or other script's digit is refused.
std::optional<int> decimal(std::string_view digits)
{
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // An empty view would give 0, but the caller's slices hold four or two characters.
    return value;
}

int days_in_month(int year, int month)
{
    switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    // So 1900 has 28 days and 2000 has 29.
    case 2: return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    default: return 31;
    }
}

}

Result<std::string> parse_purchase_date(std::string_view text)
{
    AppError const invalid = validation(purchase_messages::date_invalid);
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return invalid;
    auto year = decimal(text.substr(0, 4));
    auto month = decimal(text.substr(5, 2));
    auto day = decimal(text.substr(8, 2));
    if (!year || !month || !day)
        return invalid;
    if (*year < 1900 || *month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month))
        return invalid;
    return std::string(text);
}
