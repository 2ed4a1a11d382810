// The single-balance reads that other writers of the debt books call inside
// their own write transaction: the checkout and sale returns (customers),
// goods-in receipts (suppliers). They take no transaction of their own.
//
// A missing account is the database's no-rows error and every other failure
// its database error, both unchanged: the caller decides what to report.
#pragma once

#include "lib/error.h"

#include <cstdint>

class Connection;

// "SELECT balance FROM debtors WHERE id = ?1" on the caller's connection.
Result<int64_t> query_debtor_balance(Connection const& conn, int64_t debtor_id);
// "SELECT balance FROM supplier_accounts WHERE id = ?1" on the caller's connection.
Result<int64_t> query_supplier_balance(Connection const& conn, int64_t supplier_account_id);
