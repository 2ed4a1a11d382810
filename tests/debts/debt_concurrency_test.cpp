// The debt books against other writers: the check-and-set of a balance, the
// write lock held past the busy timeout, and the answer of a committed
// change.
#include "db/connection.h"
#include "debts/debt_commands.h"
#include "debts/debt_messages.h"
#include "lib/test_seam.h"
#include "support/debts_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::vector<std::string> ledgers(Database const& db)
{
    auto rows = dump_rows(db.database_path, "SELECT debtor_id, amount, balance_after FROM debt_transactions ORDER BY id");
    for (auto& row : dump_rows(db.database_path, "SELECT supplier_account_id, amount, balance_after FROM supplier_debt_transactions ORDER BY id"))
        rows.push_back("supplier " + row);
    return rows;
}

}

class DebtConcurrencyTest : public DebtsTest {
protected:
    int64_t lan = customer("Lan");
    int64_t dong_a = supplier("Đông Á");
    void SetUp() override
    {
        add_debt("customer", lan, 5'000);
        add_debt("supplier", dong_a, 8'000);
    }
};

TEST_F(DebtConcurrencyTest, ABalanceChangedAfterItWasReadIsRefusedAndNothingIsWritten)
{
    struct Case {
        char const* label;
        std::function<Result<DebtTransaction>()> run;
        char const* change;  // what another writer did between the read and the write
    };
    Case const cases[] = {
        {"payment", [&] { return debt_transaction_record(db, {"customer", lan, "payment", 1'000, ""}); },
            "UPDATE debtors SET balance = balance + 1"},
        {"added debt", [&] { return debt_transaction_record(db, {"supplier", dong_a, "add_debt", 1'000, ""}); },
            "UPDATE supplier_accounts SET balance = balance - 1"},
        {"adjustment", [&] { return debt_balance_adjust(db, {"supplier", dong_a, 0, "đối chiếu"}); },
            "UPDATE supplier_accounts SET balance = 0"},
    };
    auto const before = ledgers(db);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // The transaction holds the write lock, so the other writer's change
        // is made on its connection: the same row, changed under the read.
        test_seams::ScopedSeam seam("debt_balance.read", [&] { must(exec_script(test_seams::seam_connection(), c.change)); });
        auto result = c.run();
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), conflict(debt_messages::balance_changed));
    }
    EXPECT_EQ(ledgers(db), before);
    EXPECT_EQ(balance("debtors", lan), 5'000);
    EXPECT_EQ(balance("supplier_accounts", dong_a), 8'000);
}

TEST_F(DebtConcurrencyTest, AWriterHoldingTheLockPastTheBusyTimeoutMeansInternalAndNothingWritten)
{
    Connection other = must(open_connection(db.database_path));
    WriteTransaction held = must(WriteTransaction::begin_immediate(other.get()));
    auto result = debt_transaction_record(db, {"customer", lan, "payment", 1'000, ""});  // waits 5 s
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    EXPECT_NE(result.error().message.find("locked"), std::string::npos) << result.error().message;
    must(held.commit());
    EXPECT_EQ(balance("debtors", lan), 5'000);
    EXPECT_EQ(count_rows(db, "debt_transactions"), 1);
}

TEST_F(DebtConcurrencyTest, ACommittedChangeIsAnsweredWithoutTouchingTheFileAgain)
{
    // Just before COMMIT the file is moved away: any reading back on a fresh
    // connection would now fail, so a success answer was built before COMMIT.
    auto const file = db.database_path;
    auto const moved = file.string() + ".moved";
    {
        test_seams::ScopedSeam seam("transaction.commit", [&] { std::filesystem::rename(file, moved); });
        DebtTransaction paid = must(debt_transaction_record(db, {"customer", lan, "payment", 2'000, "tiền mặt"}));
        EXPECT_EQ(paid.balance_after, 3'000);
        EXPECT_EQ(paid.note, "tiền mặt");
    }
    EXPECT_FALSE(std::filesystem::exists(file));  // nothing opened the path after COMMIT
    std::filesystem::rename(moved, file);
    EXPECT_EQ(balance("debtors", lan), 3'000);
}
