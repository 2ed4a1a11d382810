/*
 * Reads one account's balance by id from the customer or the supplier table, through a shared
 * helper that runs a fixed query on the caller's connection.
 */
#include "debts/debt_balances.h"

#include "db/connection.h"

namespace {

// The database layer's no-row error, as its single-row queries give it.
AppError no_row_error() { return internal("Query returned no rows"); }

Result<int64_t> query_balance(Connection const& conn, std::string_view sql, int64_t id)
{
    Statement query = TRY(Statement::prepare(conn.get(), sql));
    TRY(query.bind(1, id));
    // No row is an error here, so a missing account is not mistaken for a balance of 0.
    if (!TRY(query.step()))
        return no_row_error();
    return query.integer(0);
}

}

Result<int64_t> query_debtor_balance(Connection const& conn, int64_t debtor_id)
{
    return query_balance(conn, "SELECT balance FROM debtors WHERE id = ?1", debtor_id);
}

Result<int64_t> query_supplier_balance(Connection const& conn, int64_t supplier_account_id)
{
    return query_balance(conn, "SELECT balance FROM supplier_accounts WHERE id = ?1", supplier_account_id);
}
