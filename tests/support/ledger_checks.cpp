/*
 * Checks the stock and debt books with queries that select only rows breaking a rule, so an empty
 * result means the rule holds. expect_no_rows turns each returned row into a non-fatal failure,
 * which lets the remaining checks still run.
 */
#include "support/ledger_checks.h"

#include "support/db_helpers.h"

#include <gtest/gtest.h>

#include <string>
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
    // The left join keeps products without movements, whose sum counts as 0: a stock of 3 with no
    // movements is reported as id|3|0.
    expect_no_rows(db, "stock differs from the sum of its movements (id|stock|sum)",
                   "SELECT p.id, p.stock, COALESCE(SUM(m.quantity_delta), 0) AS total FROM products p "
                   "LEFT JOIN inventory_movements m ON m.product_id = p.id GROUP BY p.id HAVING p.stock <> total");
    expect_no_rows(db, "movement whose after is not before plus delta (id|before|delta|after)",
                   "SELECT id, quantity_before, quantity_delta, quantity_after FROM inventory_movements "
                   "WHERE quantity_after <> quantity_before + quantity_delta");
}

void expect_debts_match_ledger(Database const& db)
{
    struct Book {
        // The names are pasted into the queries below, so one pair of checks serves both books.
        std::string_view accounts, ledger, account_column;
    };
    constexpr Book books[] = {
        {"debtors", "debt_transactions", "debtor_id"},
        {"supplier_accounts", "supplier_debt_transactions", "supplier_account_id"},
    };
    for (auto const& book : books) {
        std::string const accounts(book.accounts), ledger(book.ledger), column(book.account_column);
        // Newest means the highest id, not a date. SQLite allows the alias newest in the WHERE
        // clause.
        expect_no_rows(db, accounts + ": balance differs from its newest entry's balance_after (id|balance|balance_after)",
                       "SELECT a.id, a.balance, COALESCE((SELECT t.balance_after FROM " + ledger + " t WHERE t." + column
                           + " = a.id ORDER BY t.id DESC LIMIT 1), 0) AS newest FROM " + accounts + " a WHERE a.balance <> newest");
        // Types outside the list count as negative, so a new type that raises a debt must be added
        // to it. A sale of 500 and a payment of 200 must leave 300. This also catches an older
        // entry that was lost or altered, which the newest balance_after alone would not show.
        expect_no_rows(db, accounts + ": balance differs from the signed sum of its entries (id|balance|sum)",
                       "SELECT a.id, a.balance, COALESCE((SELECT SUM(CASE WHEN t.transaction_type IN ('sale', 'purchase', 'manual_debt', "
                       "'adjustment_increase') THEN t.amount ELSE -t.amount END) FROM " + ledger + " t WHERE t." + column
                           + " = a.id), 0) AS total FROM " + accounts + " a WHERE a.balance <> total");
    }
}

void expect_books_consistent(Database const& db)
{
    expect_stock_matches_movements(db);
    expect_debts_match_ledger(db);
}
