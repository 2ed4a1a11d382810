/*
 * Runs sale_checkout on a database file and checks both its answer and the rows it leaves, read
 * back with SQL. Refusals are tested in the order they are decided: the input by itself, the
 * update guard, the products and stock, the cap on the total, the cash, and last the constraints
 * of the schema. For a refused sale the tests compare a dump of the sales tables taken before with
 * one taken after, so a partial write shows up. Named seams let a test act inside the running
 * transaction, and a second connection on another thread stands in for a competing writer.
 */
#include "db/connection.h"
#include "lib/test_seam.h"
#include "sales/sales_commands.h"
#include "sales/sales_messages.h"
#include "support/sales_fixture.h"
#include "support/update_flag.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

using Rows = std::vector<std::string>;

namespace {

// Compares the whole error, kind and message. The ASSERT leaves only this helper when the checkout
// succeeded, which keeps error() from being read on a success; the calling test goes on.
void expect_error(Result<SaleOrder> const& result, AppError const& expected)
{
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), expected);
}

}

// The figures in these tests rest on the products SalesTest starts with: product 1 has 120 in
// stock, product 2 has 6, product 3 has none, product 5 has 28, and product 4 is no longer sold.
class SaleCheckoutTest : public SalesTest {};

TEST_F(SaleCheckoutTest, CashSaleWritesEveryRowAndAnswersTheStoredOrder)
{
    // 3 x 4,000 + 2 x 12,500 = 37,000, so 50,000 in cash gives 13,000 back. The spaces around name
    // and note must be gone from both the answer and the rows.
    CheckoutInput input = cash_sale({line(1, 3, 4000), line(5, 2, 12500)}, 50000);
    input.customer_name = "  Anh Nam ";
    input.note = " Giao tận nhà ";
    SaleOrder order = must(sale_checkout(db, input));

    EXPECT_EQ(order.id, 1);
    EXPECT_EQ(order.code, "DH-000001");
    EXPECT_EQ(order.customer_name, "Anh Nam");
    EXPECT_EQ(order.note, "Giao tận nhà");
    EXPECT_EQ(order.total, 37000);
    EXPECT_EQ(order.payment_method, "cash");
    EXPECT_EQ(order.cash_received, 50000);
    EXPECT_EQ(order.change_due, 13000);
    EXPECT_EQ(order.status, "completed");
    // The answer has to carry the stored time, not a second reading of the clock.
    EXPECT_EQ(order.created_at, query_text(db.database_path, "SELECT created_at FROM sales_orders"));
    ASSERT_EQ(order.items.size(), 2u);
    EXPECT_EQ(order.items[1].product_name, "Sữa tươi có đường");
    EXPECT_EQ(order.items[1].unit, "Hộp");
    EXPECT_EQ(order.items[1].line_total, 25000);

    EXPECT_EQ(dump_rows(db.database_path, "SELECT code, customer_name, customer_phone, note, subtotal, total, payment_method, "
                                          "status, debtor_id FROM sales_orders"),
        (Rows{"'DH-000001'|'Anh Nam'|''|'Giao tận nhà'|37000|37000|'cash'|'completed'|NULL"}));
    // Name, code, unit and cost are copied into the order line, so the order can be read later
    // without the catalogue.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT sale_order_id, product_id, product_name, product_code, unit_name, quantity, "
                                          "unit_price, line_total, returned_quantity, unit_cost FROM sales_order_items ORDER BY id"),
        (Rows{"1|1|'Mì ăn liền gói 200g'|'MTHHG200-1'|'Gói'|3|4000|12000|0|3200",
            "1|5|'Sữa tươi có đường'|'STVCD-1'|'Hộp'|2|12500|25000|0|9600"}));
    // The quantity before and after must fit the stock: 120 - 3 = 117 and 28 - 2 = 26. The order
    // code in the reason ties the movement to its sale.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason "
                                          "FROM inventory_movements WHERE movement_type = 'sale' ORDER BY id"),
        (Rows{"1|'sale'|120|117|-3|'Bán hàng DH-000001'", "5|'sale'|28|26|-2|'Bán hàng DH-000001'"}));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT sale_order_id, method, amount, cash_received, change_due FROM sales_payments"),
        (Rows{"1|'cash'|37000|50000|13000"}));
    EXPECT_EQ(stock_of(1), 117);
    EXPECT_EQ(stock_of(5), 26);
    // A cash sale with a customer name must not open a debt account for that customer.
    EXPECT_EQ(count_rows(db, "debtors"), 0);
    EXPECT_EQ(count_rows(db, "debt_transactions"), 0);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM products WHERE id IN (1, 5) AND updated_at LIKE '%Z'"), 2);
}

TEST_F(SaleCheckoutTest, CashReceivedAgainstTheTotal)
{
    // 120,000 in total: 30 packets at 4,000.
    SaleOrder exact_change = must(sale_checkout(db, cash_sale({line(1, 30, 4000)}, 200000)));
    EXPECT_EQ(exact_change.change_due, 80000);
    // The exact amount is enough: the limit lies between 120,000 and 119,999.
    SaleOrder exact = must(sale_checkout(db, cash_sale({line(1, 30, 4000)}, 120000)));
    EXPECT_EQ(exact.cash_received, 120000);
    EXPECT_EQ(exact.change_due, 0);
    Rows before = sales_tables_dump();
    // Two sales of 30 have left 60 of the 120 packets, so stock is no reason to refuse this one
    // and the missing 1 decides.
    expect_error(sale_checkout(db, cash_sale({line(1, 30, 4000)}, 119999)), validation(sales_messages::cash_short));
    EXPECT_EQ(sales_tables_dump(), before);

    // Transfer and debt keep no cash figures, whatever was sent.
    CheckoutInput transfer = transfer_sale({line(1, 1, 4000)});
    transfer.cash_received = 500;
    SaleOrder by_transfer = must(sale_checkout(db, transfer));
    EXPECT_EQ(by_transfer.cash_received, 0);
    EXPECT_EQ(by_transfer.change_due, 0);
    EXPECT_EQ(by_transfer.payment_method, "transfer");
    // This is order 3 because the refused sale before it used up no id.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT method, amount, cash_received, change_due FROM sales_payments WHERE sale_order_id = 3"),
        (Rows{"'transfer'|4000|0|0"}));
    // The amount is ignored for a transfer but its range is still checked, since that check does
    // not look at the payment method.
    transfer.cash_received = -1;
    expect_error(sale_checkout(db, transfer), validation(sales_messages::cash_received_invalid));
}

TEST_F(SaleCheckoutTest, CreditSaleRaisesTheCustomersDebtWithItsLedgerEntry)
{
    // The doubled space inside the name stays in the stored name and disappears in
    // normalized_name, which together with the phone finds the customer again.
    SaleOrder first = must(sale_checkout(db, debt_sale({line(1, 10, 4000)}, " Chị  Hoa ", "0903 123 456")));
    EXPECT_EQ(first.customer_name, "Chị  Hoa");  // cleaned, not collapsed
    EXPECT_EQ(first.cash_received, 0);
    EXPECT_EQ(dump_rows(db.database_path, "SELECT id, name, normalized_name, phone, balance FROM debtors"),
        (Rows{"1|'Chị  Hoa'|'chi hoa'|'0903 123 456'|40000"}));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT debtor_id FROM sales_orders"), (Rows{"1"}));

    // Case, accents and spacing do not make another customer; the phone does.
    must(sale_checkout(db, debt_sale({line(5, 1, 12000)}, "CHI HOA", "0903 123 456")));
    // Phones are compared as text, so the same digits without spaces open a second account. The
    // two sales without a phone share a third one, at 12,000 + 24,000 = 36,000.
    must(sale_checkout(db, debt_sale({line(5, 1, 12000)}, "Chị Hoa", "0903123456")));
    must(sale_checkout(db, debt_sale({line(5, 1, 12000)}, "chị hoa")));
    must(sale_checkout(db, debt_sale({line(5, 2, 12000)}, "Chị Hoa")));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT id, name, phone, balance FROM debtors ORDER BY id"),
        (Rows{"1|'Chị  Hoa'|'0903 123 456'|52000", "2|'Chị Hoa'|'0903123456'|12000", "3|'chị hoa'|''|36000"}));
    // balance_after is the running balance of that customer, not of the whole table: entry 3
    // starts again at 12,000 for customer 2, and the last entry of each customer equals the
    // balance above.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT debtor_id, sale_order_id, sale_return_id, transaction_type, amount, "
                                          "balance_after, note FROM debt_transactions ORDER BY id"),
        (Rows{"1|1|NULL|'sale'|40000|40000|'Ghi nợ DH-000001'", "1|2|NULL|'sale'|12000|52000|'Ghi nợ DH-000002'",
            "2|3|NULL|'sale'|12000|12000|'Ghi nợ DH-000003'", "3|4|NULL|'sale'|12000|12000|'Ghi nợ DH-000004'",
            "3|5|NULL|'sale'|24000|36000|'Ghi nợ DH-000005'"}));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT method, amount, cash_received, change_due FROM sales_payments WHERE sale_order_id = 1"),
        (Rows{"'debt'|40000|0|0"}));
}

TEST_F(SaleCheckoutTest, ChecksInputInOrderBeforeTheGuard)
{
    // With an update in preparation a valid sale would be refused as a conflict. A validation
    // message below therefore proves that the input check ran first.
    set_update_preparing(db);
    // Starts from a credit sale that passes the input checks and applies one change, so a case
    // shows just what is wrong with it.
    auto with = [](auto change) {
        CheckoutInput input = debt_sale({line(1, 1, 4000)}, "Chị Hoa");
        change(input);
        return input;
    };
    struct Case {
        char const* label;
        CheckoutInput input;
        char const* message;
    };
    // All but the last case break two rules at once, and the message must belong to the earlier
    // one. Read downwards they fix the order: lines, payment method, phone, customer name, cash,
    // draft id. The name made of a control character and a space counts as empty after cleaning.
    Case const cases[] = {
        {"no lines, bad method", with([](CheckoutInput& i) { i.items.clear(); i.payment_method = "card"; }), sales_messages::no_lines},
        {"bad method, bad phone", with([](CheckoutInput& i) { i.payment_method = "Debt"; i.customer_phone = "x"; }),
            sales_messages::payment_method_invalid},
        {"bad phone, no name", with([](CheckoutInput& i) { i.customer_phone = "(028)"; i.customer_name = " "; }),
            sales_messages::phone_invalid},
        {"no name on credit, bad cash", with([](CheckoutInput& i) { i.customer_name = "\x01 "; i.cash_received = -1; }),
            sales_messages::debt_customer_required},
        {"cash above 10^15, bad draft", with([](CheckoutInput& i) { i.cash_received = 1'000'000'000'000'001; i.draft_id = ""; }),
            sales_messages::cash_received_invalid},
        {"empty draft id", with([](CheckoutInput& i) { i.draft_id = ""; }), sales_messages::draft_id_invalid},
    };
    Rows before = sales_tables_dump();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        expect_error(sale_checkout(db, c.input), validation(c.message));
    }
    // A valid sale, also one the catalogue would refuse, meets the guard.
    expect_error(sale_checkout(db, with([](CheckoutInput&) {})), conflict(db_messages::update_in_progress));
    // Product 999 does not exist and no cash is given, yet the guard answers: products and cash
    // are looked at after it.
    expect_error(sale_checkout(db, cash_sale({line(999, 1, 1)}, 0)), conflict(db_messages::update_in_progress));
    EXPECT_EQ(sales_tables_dump(), before);
}

TEST_F(SaleCheckoutTest, CatalogueRefusalsLeaveEverythingAsItWas)
{
    constexpr int64_t e9 = 1'000'000'000;
    // Room for lines of 10^9 units, counted like any stock change.
    exec_sql(db, "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) "
                 "SELECT id, 'adjustment', stock, 1000000000, 1000000000 - stock, 'Kiểm kho' FROM products WHERE id IN (1, 5);"
                 "UPDATE products SET stock = 1000000000 WHERE id IN (1, 5)");
    struct Case {
        char const* label;
        CheckoutInput input;
        AppError expected;
    };
    // In the first four cases the cash covers the order, so the product must be the reason. Lines
    // are judged in order, which lets the stopped product win over the missing one behind it. In
    // the last case each line is 6 x 10^14 and passes alone; together they make 1.2 x 10^15, above
    // the cap, and that is reported before the missing cash.
    Case const cases[] = {
        {"stopped before missing", cash_sale({line(4, 1, 45000), line(999, 1, 1)}, 10'000'000),
            conflict("Dầu ăn chai 1 lít đã ngừng bán. Vui lòng xóa khỏi đơn.")},
        {"missing product", cash_sale({line(1, 1, 4000), line(999, 1, 1)}, 10'000'000),
            not_found(sales_messages::product_missing)},
        {"one more than the stock", cash_sale({line(2, 7, 10000)}, 10'000'000),
            conflict("Nước ngọt có ga lon chỉ còn 6 Lon. Vui lòng giảm số lượng.")},
        {"sold out", cash_sale({line(3, 1, 68000)}, 10'000'000), conflict("Bánh quy bơ chỉ còn 0 Hộp. Vui lòng giảm số lượng.")},
        {"order total above 10^15, too little cash",
            cash_sale({line(1, e9, 600'000), line(5, e9, 600'000)}, 0), validation(sales_messages::order_total_too_large)},
    };
    Rows before = sales_tables_dump();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        expect_error(sale_checkout(db, c.input), c.expected);
        EXPECT_EQ(sales_tables_dump(), before);
    }
}

TEST_F(SaleCheckoutTest, SellingTheWholeStockAndAtAnotherPrice)
{
    // The cost differs from the price so that the two cannot be mixed up in the order line.
    exec_sql(db, "UPDATE products SET latest_cost = 8500 WHERE id = 2");
    SaleOrder order = must(sale_checkout(db, transfer_sale({line(2, 6, 9000)})));
    EXPECT_EQ(stock_of(2), 0);
    EXPECT_EQ(order.items.at(0).unit_price, 9000);  // the catalogue says 10,000
    EXPECT_EQ(query_int(db, "SELECT unit_cost FROM sales_order_items"), 8500);
    // The cost in the order line is that of the moment of sale; a later change in the catalogue
    // must not alter past orders.
    exec_sql(db, "UPDATE products SET latest_cost = 9900 WHERE id = 2");
    EXPECT_EQ(query_int(db, "SELECT unit_cost FROM sales_order_items"), 8500);
}

TEST_F(SaleCheckoutTest, TheNamedOpenOrderEndsWithTheSale)
{
    std::string const id = "6f1c2b9a-3e4d-4f5a-8b7c-1d2e3f4a5b6c";
    // Two open orders with three lines between them, so that removing too much or too little shows
    // in the counts below.
    must(sale_draft_save(db, {id, "Đơn 01", "", "", "", "cash", 0, {line(1, 2, 4000), line(5, 1, 12000)}}));
    must(sale_draft_save(db, {"6f1c2b9a-3e4d-4f5a-8b7c-1d2e3f4a5b6d", "Đơn 02", "", "", "", "cash", 0, {line(1, 1, 4000)}}));

    CheckoutInput input = cash_sale({line(1, 2, 4000), line(5, 1, 12000)}, 20000);
    // The same id in braces and capitals. It is brought to the stored form before the lookup;
    // compared as sent, it would miss the open order.
    input.draft_id = "{6F1C2B9A-3E4D-4F5A-8B7C-1D2E3F4A5B6C}";
    must(sale_checkout(db, input));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT id FROM sale_drafts"), (Rows{"'6f1c2b9a-3e4d-4f5a-8b7c-1d2e3f4a5b6d'"}));
    EXPECT_EQ(count_rows(db, "sale_draft_items"), 1);

    // A failed checkout keeps its open order; one naming no open order sells.
    input.draft_id = "6f1c2b9a-3e4d-4f5a-8b7c-1d2e3f4a5b6d";
    // The cash is still 20,000, too little for 68,000, but the sold-out product is reported first.
    input.items = {line(3, 1, 68000)};
    expect_error(sale_checkout(db, input), conflict("Bánh quy bơ chỉ còn 0 Hộp. Vui lòng giảm số lượng."));
    EXPECT_EQ(count_rows(db, "sale_drafts"), 1);
    // A well-formed id that belongs to no open order. The customer may already have paid, so the
    // sale goes through and the other open order stays.
    input.draft_id = "00000000-0000-0000-0000-000000000000";
    input.items = {line(1, 1, 4000)};
    input.cash_received = 4000;
    must(sale_checkout(db, input));
    EXPECT_EQ(count_rows(db, "sale_drafts"), 1);
}

// Saving an open order reserves no stock: 5 of 6 cans were noted, 3 are then sold elsewhere, and
// the checkout must go by the 3 that are left.
TEST_F(SaleCheckoutTest, StockSoldElsewhereSinceTheOpenOrderWasSaved)
{
    std::string const id = "6f1c2b9a-3e4d-4f5a-8b7c-1d2e3f4a5b6c";
    must(sale_draft_save(db, {id, "Đơn 01", "", "", "", "cash", 0, {line(2, 5, 10000)}}));  // 6 cans in stock
    must(sale_checkout(db, transfer_sale({line(2, 3, 10000)})));                              // another counter sells 3

    CheckoutInput input = cash_sale({line(2, 5, 10000)}, 50000);
    input.draft_id = id;
    Rows before = sales_tables_dump();
    expect_error(sale_checkout(db, input), conflict("Nước ngọt có ga lon chỉ còn 3 Lon. Vui lòng giảm số lượng."));
    EXPECT_EQ(sales_tables_dump(), before);  // the open order is still there, with its line
    // The same open order can be checked out after its line is reduced, and is removed by that
    // sale.
    input.items = {line(2, 3, 10000)};
    input.cash_received = 30000;
    must(sale_checkout(db, input));
    EXPECT_EQ(stock_of(2), 0);
    EXPECT_EQ(count_rows(db, "sale_drafts"), 0);
}

TEST_F(SaleCheckoutTest, OrderCodesFollowTheRowId)
{
    // SQLite adds the table's row to sqlite_sequence with the first insert, so without this sale
    // the UPDATE below would change nothing.
    must(sale_checkout(db, transfer_sale({line(1, 1, 4000)})));
    exec_sql(db, "UPDATE sqlite_sequence SET seq = 999999 WHERE name = 'sales_orders'");
    SaleOrder seven_digits = must(sale_checkout(db, debt_sale({line(1, 1, 4000)}, "Anh Ba")));
    // The id 1000000 has seven digits: codes are padded to six but not cut, otherwise they would
    // repeat. The movement and the debt entry must use the same full code.
    EXPECT_EQ(seven_digits.code, "DH-1000000");
    EXPECT_EQ(query_text(db.database_path, "SELECT reason FROM inventory_movements ORDER BY id DESC LIMIT 1"), "Bán hàng DH-1000000");
    EXPECT_EQ(query_text(db.database_path, "SELECT note FROM debt_transactions"), "Ghi nợ DH-1000000");
}

TEST_F(SaleCheckoutTest, ASchemaRefusalAfterTheChecksRollsEverythingBack)
{
    // A balance near the cap: the checks let the sale through, the CHECK on
    // debtors.balance refuses it.
    must(sale_checkout(db, debt_sale({line(1, 1, 4000)}, "Anh Ba")));
    // Puts the balance right on the cap and keeps the ledger in step: 4,000 + 999,999,999,996,000
    // = 10^15. Any further credit then goes over it.
    exec_sql(db, "UPDATE debtors SET balance = 1000000000000000;"
                 "INSERT INTO debt_transactions(debtor_id, transaction_type, amount, balance_after) "
                 "VALUES (1, 'manual_debt', 999999999996000, 1000000000000000)");
    Rows before = sales_tables_dump();
    auto result = sale_checkout(db, debt_sale({line(1, 1, 4000)}, "Anh Ba"));
    ASSERT_TRUE(result.is_error());
    // Internal, because this refusal comes from the database and not from a check that has a
    // message for the user.
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    EXPECT_EQ(sales_tables_dump(), before);
}

TEST_F(SaleCheckoutTest, StockOrStatusChangedAfterTheReadIsAConflict)
{
    // Between the first pass's read and the decrement; only the
    // transaction's own connection can write there.
    struct Case {
        char const* label;
        char const* change;
    };
    // Product 5 starts each case with 28 in stock, because the rollback takes the change back. The
    // line asks for 2: a stock of 1 is too few, while 33 would suffice but contradict the 28
    // already read as quantity_before.
    Case const cases[] = {
        {"fewer than the line", "UPDATE products SET stock = 1 WHERE id = 5"},
        {"stopped", "UPDATE products SET status = 'inactive' WHERE id = 5"},
        // Enough for the line, but not the stock the movement would record.
        {"more than was read", "UPDATE products SET stock = stock + 5 WHERE id = 5"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        Rows before = sales_tables_dump();
        test_seams::ScopedSeam seam("sale_checkout.lines_read",
            [&] { must(exec_script(test_seams::seam_connection(), c.change)); });
        // The counter is compared with its value before the call. One more proves that the change
        // really ran and that the checkout did not try again by itself.
        int reached = test_seams::times_reached("sale_checkout.lines_read");
        expect_error(sale_checkout(db, cash_sale({line(1, 2, 4000), line(5, 2, 12000)}, 50000)),
            conflict("Tồn kho Sữa tươi có đường vừa thay đổi. Vui lòng kiểm tra lại đơn."));
        EXPECT_EQ(test_seams::times_reached("sale_checkout.lines_read"), reached + 1);
        EXPECT_EQ(sales_tables_dump(), before);  // the change at the seam went with the rest
    }
}

// After COMMIT nothing may fail any more: a sale answered as failed would be
// sold twice by the retry. The folder moves away at the last step before
// COMMIT, so nothing can open the file again: the answer must already stand.
TEST_F(SaleCheckoutTest, TheAnswerStandsBeforeCommitSoACommittedSaleNeverFails)
{
    std::filesystem::path const data = db.database_path.parent_path();
    std::filesystem::path const away = data.string() + ".away";
    for (bool credit : {false, true}) {
        SCOPED_TRACE(credit ? "on credit" : "in cash");
        // Declared out here so that it outlives the block with the seam. The starting value is an
        // error, so it cannot pass for a sale.
        Result<SaleOrder> result = validation("not run");
        {
            // The block ends the seam before the folder is moved back and the order is read again.
            test_seams::ScopedSeam seam("transaction.commit", [&] { std::filesystem::rename(data, away); });
            result = sale_checkout(db, credit ? debt_sale({line(1, 1, 4000)}, "Chị Hoa") : cash_sale({line(1, 1, 4000)}, 4000));
        }
        // Comes before the ASSERT, so that a failure does not leave the folder away, and before
        // sale_order_get, which needs the file in its place.
        std::filesystem::rename(away, data);
        ASSERT_FALSE(result.is_error()) << result.error().message;
        EXPECT_EQ(must(sale_order_get(db, result.value().id)).code, result.value().code);
    }
}

// A second writer holds the file's write lock while the checkout waits:
// for a set time, or (no time) until the checkout has answered, so that a
// checkout started late on a loaded machine still meets a held lock.
class SaleCheckoutLockTest : public SalesTest {
protected:
    // Two promises fix the order: the writer reports the lock, the checkout runs, then the writer
    // is told of the answer. The thread uses both by reference, so it has to be joined before they
    // go out of scope.
    Result<SaleOrder> checkout_while_locked_for(std::optional<std::chrono::milliseconds> hold)
    {
        std::promise<void> locked;
        std::promise<void> answered;
        std::thread writer([&] {
            Connection other = must(open_connection(db.database_path));
            // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write
            // and leave the checkout nothing to wait for.
            must(exec_script(other.get(), "BEGIN IMMEDIATE"));
            locked.set_value();
            if (hold)
                std::this_thread::sleep_for(*hold);
            else
                answered.get_future().wait();
            must(exec_script(other.get(), "COMMIT"));
        });
        // Without this wait the checkout could finish before the lock is taken, and the test would
        // prove nothing.
        locked.get_future().wait();
        auto result = sale_checkout(db, debt_sale({line(1, 2, 4000)}, "Chị Hoa"));
        // Has to precede the join: without a set time the writer waits for this signal before it
        // commits, and the join would hang. With a set time nobody listens and the call has no
        // effect.
        answered.set_value();
        writer.join();
        return result;
    }
};

TEST_F(SaleCheckoutLockTest, WaitsForALockReleasedWithinTheTimeout)
{
    // The lock is freed after 1.5 seconds, and the sale must then go through as usual: 120 - 2 =
    // 118.
    SaleOrder order = must(checkout_while_locked_for(std::chrono::milliseconds(1500)));
    EXPECT_EQ(order.code, "DH-000001");
    EXPECT_EQ(stock_of(1), 118);
}

TEST_F(SaleCheckoutLockTest, FailsWithoutTraceWhenTheLockOutlastsTheTimeout)
{
    Rows before = sales_tables_dump();
    // The writer lets go only after the checkout has answered, so the answer can come from nothing
    // but the timeout. The writer itself changes no rows, so the dumps must be equal.
    auto result = checkout_while_locked_for(std::nullopt);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    EXPECT_EQ(sales_tables_dump(), before);
}
