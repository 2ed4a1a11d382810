/*
 * Drives the commands that record, adjust and list debt entries, and compares their answers with
 * the stored rows. Recording moves a balance by a given amount, while adjusting sets a target and
 * derives the amount and direction from the difference. Amounts are positive in both, so the
 * entry's type tells which way the balance went. Requests pass the field checks, then the update
 * guard, and then the checks that need the account and its balance; a refused one leaves no entry.
 */
#include "debts/debt_commands.h"
#include "debts/debt_messages.h"
#include "support/debts_fixture.h"

#include <gtest/gtest.h>

namespace msg = debt_messages;

class DebtTransactionTest : public DebtsTest {
protected:
    // Both accounts are opened anew for each test, before its body runs, and start without
    // entries. The base class is built first, so its database is ready for these initialisers.
    int64_t lan = customer("Lan");
    int64_t dong_a = supplier("Đông Á");

};

TEST_F(DebtTransactionTest, PaymentsAndAddedDebtMoveTheBalanceWithOneEntryEach)
{
    DebtTransaction added = add_debt(" customer", lan, 5'000, "  mua chịu ");
    EXPECT_EQ(added.party_kind, "customer");
    EXPECT_EQ(added.account_id, lan);
    // Added debt is stored under a type name of its own, while a payment keeps the word used in
    // the request.
    EXPECT_EQ(added.transaction_type, "manual_debt");
    EXPECT_EQ(added.amount, 5'000);
    EXPECT_EQ(added.balance_after, 5'000);
    EXPECT_EQ(added.note, "mua chịu");
    EXPECT_EQ(added.reference_code, "");
    EXPECT_EQ(added.created_at.size(), 23u);

    DebtTransaction paid = must(debt_transaction_record(db, {"customer", lan, "  payment\n", 5'000, ""}));
    EXPECT_EQ(paid.transaction_type, "payment");
    EXPECT_EQ(paid.balance_after, 0);  // paying exactly the balance settles it
    EXPECT_EQ(balance("debtors", lan), 0);

    add_debt("supplier", dong_a, 1'234'567);
    // 1,234,567 - 234,567 = 1,000,000. Each entry keeps the balance as it stood right after it, so
    // the first still shows 1234567.
    must(debt_transaction_record(db, {"supplier", dong_a, "payment", 234'567, ""}));
    EXPECT_EQ(balance("supplier_accounts", dong_a), 1'000'000);
    EXPECT_EQ(dump_rows(db.database_path, "SELECT transaction_type, amount, balance_after, note FROM supplier_debt_transactions ORDER BY id"),
        (std::vector<std::string>{"'manual_debt'|1234567|1234567|''", "'payment'|234567|1000000|''"}));
}

TEST_F(DebtTransactionTest, RecordChecksInOrderThenTheGuardThenTheBalance)
{
    // Recorded before the guard is switched on, since the guard would refuse this request as well.
    add_debt("customer", lan, 1'500'000);
    set_update_preparing(db);
    struct Case {
        char const* label;
        RecordDebtTransactionInput input;
        std::string message;
    };
    // The later fields are wrong too: the operation case also has amount 0 and an overlong note,
    // yet the operation is what gets reported. Amounts run from 1 to 10^15, both ends included.
    Case const cases[] = {
        {"kind", {"Customer", lan, "x", 0, std::string(501, 'g')}, msg::party_kind_invalid},
        {"operation", {"customer", lan, "Payment", 0, std::string(501, 'g')}, msg::operation_invalid},
        {"amount 0", {"customer", lan, "payment", 0, std::string(501, 'g')}, msg::amount_invalid},
        {"amount above 10^15", {"customer", lan, "add_debt", 1'000'000'000'000'001, ""}, msg::amount_invalid},
        {"note", {"customer", lan, "payment", 1, std::string(501, 'g')}, "Ghi chú tối đa 500 ký tự."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = debt_transaction_record(db, c.input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(c.message));
    }
    // The guard comes before the balance is read: not the ceiling message.
    auto guarded = debt_transaction_record(db, {"customer", lan, "payment", 9'000'000, std::string(500, 'g')});
    ASSERT_TRUE(guarded.is_error());
    EXPECT_EQ(guarded.error(), conflict(db_messages::update_in_progress));
    // Cleared so that the refusals below get as far as the account and its balance.
    set_update_preparing(db, false);

    struct Refusal {
        char const* label;
        RecordDebtTransactionInput input;
        AppError error;
    };
    // The payment is one more than the 1,500,000 owed, and the message quotes that balance without
    // separators. Account ids are not checked as a field here, so 0 simply finds no account; the
    // history list refuses 0 as invalid.
    Refusal const refusals[] = {
        {"above the balance, bare digits", {"customer", lan, "payment", 1'500'001, ""},
            validation("Số tiền không được vượt quá số dư hiện tại (1500000 đồng).")},
        {"id 0 is not found here", {"customer", 0, "payment", 1, ""}, not_found(msg::account_not_found)},
        {"unknown id", {"customer", lan + 100, "add_debt", 1, ""}, not_found(msg::account_not_found)},
    };
    for (auto const& r : refusals) {
        SCOPED_TRACE(r.label);
        auto result = debt_transaction_record(db, r.input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), r.error);
    }
    // With nothing owed, even the smallest amount exceeds the balance.
    auto settled = debt_transaction_record(db, {"supplier", dong_a, "payment", 1, ""});
    ASSERT_TRUE(settled.is_error());
    EXPECT_EQ(settled.error(), validation("Số tiền không được vượt quá số dư hiện tại (0 đồng)."));
    // The single entry is the debt added at the start.
    EXPECT_EQ(count_rows(db, "debt_transactions"), 1);
    EXPECT_EQ(count_rows(db, "supplier_debt_transactions"), 0);
}

TEST_F(DebtTransactionTest, AddedDebtStopsAtTheCeiling)
{
    // Adding 1 brings the balance to exactly 10^15, which is still accepted. The next 1 is a valid
    // amount by itself, so it is the resulting balance that gets refused.
    add_debt("supplier", dong_a, 999'999'999'999'999);
    EXPECT_EQ(add_debt("supplier", dong_a, 1).balance_after, 1'000'000'000'000'000);
    auto over = debt_transaction_record(db, {"supplier", dong_a, "add_debt", 1, ""});
    ASSERT_TRUE(over.is_error());
    EXPECT_EQ(over.error(), validation(msg::balance_after_too_large));
    EXPECT_EQ(balance("supplier_accounts", dong_a), 1'000'000'000'000'000);
}

TEST_F(DebtTransactionTest, AdjustmentsSetTheBalanceEitherWay)
{
    add_debt("customer", lan, 5'000);
    // From 5,000 to a target of 0 the difference is 5,000 downwards, which gives the amount and
    // the type.
    DebtTransaction down = must(debt_balance_adjust(db, {"customer", lan, 0, "  kiểm tra lại sổ "}));
    EXPECT_EQ(down.transaction_type, "adjustment_decrease");
    EXPECT_EQ(down.amount, 5'000);
    EXPECT_EQ(down.balance_after, 0);
    EXPECT_EQ(down.note, "kiểm tra lại sổ");
    DebtTransaction up = must(debt_balance_adjust(db, {"customer", lan, 5'000, "ghi nhầm"}));
    EXPECT_EQ(up.transaction_type, "adjustment_increase");
    EXPECT_EQ(up.amount, 5'000);
    // The target may be the ceiling itself, set in one step from a balance of 0.
    EXPECT_EQ(must(debt_balance_adjust(db, {"supplier", dong_a, 1'000'000'000'000'000, "số dư đầu kỳ"})).balance_after,
        1'000'000'000'000'000);

    // The balance is already 5,000, so there is no difference to enter and the request is refused.
    auto same = debt_balance_adjust(db, {"customer", lan, 5'000, "không đổi"});
    ASSERT_TRUE(same.is_error());
    EXPECT_EQ(same.error(), validation(msg::new_balance_unchanged));
    auto missing = debt_balance_adjust(db, {"customer", -3, 1, "không có"});
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error(), not_found(msg::account_not_found));
    // The three entries are the added debt and the two adjustments; the supplier's went to its own
    // table.
    EXPECT_EQ(count_rows(db, "debt_transactions"), 3);
}

TEST_F(DebtTransactionTest, AdjustChecksInOrderThenTheGuard)
{
    set_update_preparing(db);
    struct Case {
        char const* label;
        AdjustDebtBalanceInput input;
        std::string message;
    };
    // A target of 0 is valid, unlike an amount of 0 when recording, so the range test starts at
    // -1. The reason is required here, whereas a recorded entry may have an empty note.
    Case const cases[] = {
        {"kind", {"", lan, -1, ""}, msg::party_kind_invalid},
        {"negative", {"customer", lan, -1, ""}, msg::new_balance_invalid},
        {"above 10^15", {"customer", lan, 1'000'000'000'000'001, "x"}, msg::new_balance_invalid},
        {"blank reason", {"customer", lan, 10, " \t "}, "Lý do điều chỉnh là bắt buộc."},
        {"long reason", {"customer", lan, 10, std::string(501, 'r')}, "Lý do điều chỉnh tối đa 500 ký tự."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = debt_balance_adjust(db, c.input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(c.message));
    }
    auto guarded = debt_balance_adjust(db, {"customer", lan, 0, "giữ nguyên"});  // unchanged, but the guard comes first
    ASSERT_TRUE(guarded.is_error());
    EXPECT_EQ(guarded.error(), conflict(db_messages::update_in_progress));
}

TEST_F(DebtTransactionTest, HistoryIsNewestFirstWithReferenceCodes)
{
    add_debt("customer", lan, 100);
    add_debt("customer", lan, 200);
    add_debt("customer", lan, 300);
    // A second customer's entry, which must stay out of the first one's history.
    int64_t other = customer("Minh");
    add_debt("customer", other, 50);
    // One statement gives both entries the same stamp, so just their ids can decide between them.
    exec_sql(db, "UPDATE debt_transactions SET created_at = '2026-03-01T08:00:00.000' WHERE amount IN (100, 200)");
    // A sale on credit's entry carries its order code.
    exec_sql(db, "INSERT INTO sales_orders(code, subtotal, total, payment_method, debtor_id) VALUES ('DH-000042', 70, 70, 'debt', "
                     + std::to_string(lan) + ");"
                 "UPDATE debtors SET balance = balance + 70 WHERE id = " + std::to_string(lan) + ";"
                 "INSERT INTO debt_transactions(debtor_id, sale_order_id, transaction_type, amount, balance_after, created_at) "
                 "VALUES (" + std::to_string(lan) + ", last_insert_rowid(), 'sale', 70, 670, '2026-02-01T08:00:00.000')");

    // Each text is type, amount and order code; entries without an order end in a blank, as in
    // "manual_debt 300 ". The sale was inserted last and has the highest id, but its February
    // stamp puts it at the end: time counts before id.
    std::vector<std::string> rows;
    for (auto const& t : must(debt_history_list(db, {"customer", lan})))
        rows.push_back(t.transaction_type + " " + std::to_string(t.amount) + " " + t.reference_code);
    // 300 is newest (today); 200 and 100 share a time, higher id first.
    EXPECT_EQ(rows, (std::vector<std::string>{"manual_debt 300 ", "manual_debt 200 ", "manual_debt 100 ", "sale 70 DH-000042"}));

    // An account without entries gives an empty list, while an account that does not exist is an
    // error.
    EXPECT_TRUE(must(debt_history_list(db, {"supplier", dong_a})).empty());
    struct Case {
        char const* label;
        DebtHistoryFilter filter;
        AppError error;
    };
    Case const cases[] = {
        {"kind", {"x", 0}, validation(msg::party_kind_invalid)},
        {"id 0", {"customer", 0}, validation(msg::account_id_invalid)},
        {"missing", {"customer", 999}, not_found(msg::account_not_found)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = debt_history_list(db, c.filter);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), c.error);
    }
}

TEST_F(DebtTransactionTest, AFailedEntryLeavesTheBalanceAsItWas)
{
    add_debt("supplier", dong_a, 900);
    // The trigger stops the entry but not the change to the balance. If the two were not undone
    // together, 900 - 400 = 500 would be left without an entry to explain it.
    exec_sql(db, "CREATE TRIGGER fail_entry BEFORE INSERT ON supplier_debt_transactions BEGIN SELECT RAISE(ABORT, 'injected'); END");
    auto result = debt_transaction_record(db, {"supplier", dong_a, "payment", 400, ""});
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal("injected"));
    EXPECT_EQ(balance("supplier_accounts", dong_a), 900);
    exec_sql(db, "DROP TRIGGER fail_entry");
}
