#pragma once

#include "lib/error.h"

#include <string>
#include <string_view>

// A calendar date written exactly "YYYY-MM-DD" in ASCII digits, year 1900 or
// later, a real day of the Gregorian calendar. Answers the text unchanged,
// else Validation "Ngày nhập không hợp lệ.".
Result<std::string> parse_purchase_date(std::string_view text);
