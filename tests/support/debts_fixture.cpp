/*
 * Sets up accounts and debts through the debt commands but reads balances straight from the
 * tables, so a test checks what was stored.
 */
#include "support/debts_fixture.h"

#include "debts/debt_commands.h"

DebtsTest::DebtsTest() : db(must(init_database(folder.path()))) {}

int64_t DebtsTest::customer(std::string name, std::string phone)
{
    return must(debt_account_create(db, {"customer", std::move(name), std::move(phone), ""})).id;
}

int64_t DebtsTest::supplier(std::string name)
{
    return must(debt_account_create(db, {"supplier", std::move(name), "", ""})).id;
}

DebtTransaction DebtsTest::add_debt(std::string kind, int64_t account_id, int64_t amount, std::string note)
{
    return must(debt_transaction_record(db, {std::move(kind), account_id, "add_debt", amount, std::move(note)}));
}

int64_t DebtsTest::balance(std::string_view table, int64_t account_id)
{
    // The table name goes into the SQL as it stands, and the account must exist in it.
    return query_int(db, "SELECT balance FROM " + std::string(table) + " WHERE id = " + std::to_string(account_id));
}
