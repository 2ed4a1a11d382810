// Sale orders, lines and returns written straight into a test's database,
// for the reads of the Today page and the period report.
#pragma once

#include "db/database.h"

#include <cstdint>
#include <string>
#include <vector>

struct TestLine {
    int64_t quantity = 1;
    int64_t returned = 0;
    int64_t unit_price = 1000;
    int64_t unit_cost = 600;
};

// An order of the seed's first product; `created_at` is an SQL expression
// (the default is now, local time). Answers the order id.
int64_t add_order(Database const& db, std::string const& payment_method, std::vector<TestLine> const& lines,
                  std::string const& created_at = "strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')");

// A return of `amount` against an order (no lines: the figures read the total).
void add_return(Database const& db, int64_t order_id, int64_t amount);

// The local date `days` away from today, as SQLite gives it: "%Y-%m-%d".
std::string local_day(Database const& db, int days = 0);
