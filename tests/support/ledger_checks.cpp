#include "support/ledger_checks.h"

#include "support/db_helpers.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Each row the query answers is one broken rule, described by its columns.
void expect_no_rows(Database const& db, std::string_view rule, std::string_view query)
{
    for (auto const& row : dump_rows(db.database_path, query))
        ADD_FAILURE() << rule << ": " << row;
}

}

void expect_stock_matches_movements(Database const& db)
{
    expect_no_rows(db, "stock differs from the sum of its movements (id|stock|sum)",
                   "SELECT p.id, p.stock, COALESCE(SUM(m.quantity_delta), 0) AS total FROM products p "
                   "LEFT JOIN inventory_movements m ON m.product_id = p.id GROUP BY p.id HAVING p.stock <> total");
    expect_no_rows(db, "movement whose after is not before plus delta (id|before|delta|after)",
                   "SELECT id, quantity_before, quantity_delta, quantity_after FROM inventory_movements "
                   "WHERE quantity_after <> quantity_before + quantity_delta");
}

void expect_books_consistent(Database const& db)
{
    expect_stock_matches_movements(db);
}
