// A fresh data folder per test, with small helpers for the debt books. Every
// test ends with the ledger checks: stock against movements, balances
// against their entries.
#pragma once

#include "db/database.h"
#include "debts/debt_contract.h"
#include "support/db_helpers.h"
#include "support/ledger_checks.h"
#include "support/temp_folder.h"
#include "support/update_flag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class DebtsTest : public ::testing::Test {
protected:
    DebtsTest();
    void TearDown() override { expect_books_consistent(db); }
    TempDataFolder folder;
    Database db;

    int64_t customer(std::string name, std::string phone = "");
    int64_t supplier(std::string name);
    DebtTransaction add_debt(std::string kind, int64_t account_id, int64_t amount, std::string note = "");
    int64_t balance(std::string_view table, int64_t account_id);
};
