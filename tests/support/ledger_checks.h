// The book's invariants as checks: call expect_books_consistent(db) at the
// end of every test that writes. Each check adds one test failure per row
// that breaks its rule, naming the row, and never stops the test.
//
// A new ledger adds its check here (declared below, defined in
// ledger_checks.cpp) and one line in expect_books_consistent; the debt
// books' check belongs beside the stock's: an account's balance equals its
// newest ledger row's balance_after and the signed sum of its rows.
#pragma once

#include "db/database.h"

// Every product's stock equals the sum of its inventory movements' deltas,
// counted from 0; each movement's after equals its before plus its delta.
void expect_stock_matches_movements(Database const& db);

// Every account of both debt books (customers, suppliers): its balance
// equals the balance_after of its newest ledger entry and the signed sum of
// its entries (sale, purchase, manual_debt and adjustment_increase up;
// return, payment and adjustment_decrease down); without entries, 0.
void expect_debts_match_ledger(Database const& db);

// Every check above.
void expect_books_consistent(Database const& db);
