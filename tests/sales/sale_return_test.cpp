/*
 * Takes goods back from sales made through sale_checkout, then reads the tables by SQL to see what
 * each return wrote to the returns, the stock movements, the order's status and the debt book. A
 * return is all or nothing, so refusals are checked against a dump of the sales tables. It checks
 * its input first, then the update guard, and only then looks into the book. Row ids and order
 * codes are written out in the expectations and count from the sale the fixture makes first.
 */
#include "lib/test_seam.h"
#include "sales/sales_commands.h"
#include "sales/sales_messages.h"
#include "support/sales_fixture.h"
#include "support/update_flag.h"

#include <gtest/gtest.h>

#include <filesystem>

using Rows = std::vector<std::string>;

namespace {

// ASSERT_TRUE needs a function that returns void. When it fails it leaves only this helper, before
// error() is called on a success; the calling test goes on.
void expect_error(Result<SaleOrder> const& result, AppError const& expected)
{
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), expected);
}

}

// Every test starts with this sale as order 1, which leaves 110 packets and 24 boxes in stock.
// Members are initialised in the order they are declared, so sold has to stay above the two ids
// read from it.
class SaleReturnTest : public SalesTest {
protected:
    // Lines 1 and 2: 10 packets of noodles at 4,000 and 4 milk boxes at 12,000.
    SaleOrder sold = must(sale_checkout(db, cash_sale({line(1, 10, 4000), line(5, 4, 12000)}, 88000)));
    int64_t noodles = sold.items.at(0).id;
    int64_t milk = sold.items.at(1).id;

    // An order_id of 0 means the fixture's sale, so a test that wants to send a real 0 has to
    // build the input itself.
    SaleReturnInput back(std::vector<ReturnLineInput> items, std::string note = "Khách đổi ý", int64_t order_id = 0) const
    {
        return {order_id ? order_id : sold.id, std::move(note), std::move(items)};
    }
};

TEST_F(SaleReturnTest, PartialThenFullReturnOfACashSale)
{
    SaleOrder partial = must(sale_return(db, back({{noodles, 3}}, "  Hàng móp ")));
    EXPECT_EQ(partial.status, "partial_return");
    EXPECT_EQ(partial.total, 88000);  // still the amount of the sale
    EXPECT_EQ(partial.items.at(0).returned_quantity, 3);
    EXPECT_EQ(partial.items.at(1).returned_quantity, 0);
    // 120 in the seed, less 10 sold, plus 3 returned.
    EXPECT_EQ(stock_of(1), 113);
    // The return is valued at the price of the sale, 3 x 4,000, and its note is stored without the
    // blanks around it.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT sale_order_id, total_amount, note FROM sales_returns"),
        (Rows{"1|12000|'Hàng móp'"}));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT sale_return_id, sale_order_item_id, product_id, quantity, unit_price, line_total "
                                          "FROM sales_return_items"),
        (Rows{"1|1|1|3|4000|12000"}));
    // Only the returned line gets a movement. Its reason is put together from the order's code and
    // the trimmed note.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT product_id, quantity_before, quantity_after, quantity_delta, reason "
                                          "FROM inventory_movements WHERE movement_type = 'return'"),
        (Rows{"1|110|113|3|'Trả hàng DH-000001: Hàng móp'"}));

    // One unit more than is left is refused whole, also behind a valid line.
    Rows before = sales_tables_dump();
    // Three of the ten packets are back already, so 8 is one too many. The milk line before it is
    // valid, and the dump shows that it wasn't booked either.
    expect_error(sale_return(db, back({{milk, 1}, {noodles, 8}})),
        validation("Mì ăn liền gói 200g chỉ còn 7 sản phẩm có thể trả."));
    EXPECT_EQ(sales_tables_dump(), before);

    // Returns add up over several calls: 3 + 7 packets and 4 boxes complete both lines, and the
    // status becomes "returned". The lines are sent in reverse, yet the answer keeps the order of
    // the sale.
    SaleOrder full = must(sale_return(db, back({{milk, 4}, {noodles, 7}})));
    EXPECT_EQ(full.status, "returned");
    EXPECT_EQ(full.items.at(0).returned_quantity, 10);
    EXPECT_EQ(full.items.at(1).returned_quantity, 4);
    EXPECT_EQ(stock_of(1), 120);
    EXPECT_EQ(stock_of(5), 28);
    expect_error(sale_return(db, back({{milk, 1}})), validation("Sữa tươi có đường chỉ còn 0 sản phẩm có thể trả."));
    // No money moves for a cash sale.
    EXPECT_EQ(count_rows(db, "sales_payments"), 1);
    EXPECT_EQ(count_rows(db, "debt_transactions"), 0);
    EXPECT_EQ(query_text(db.database_path, "SELECT status FROM sales_orders"), "returned");
}

TEST_F(SaleReturnTest, ChecksInputInOrderBeforeTheGuard)
{
    // Set before the first case: if the guard were asked before the input, each case would answer
    // a conflict instead of its own message.
    set_update_preparing(db);
    // These 201 entries also repeat one line, so the message expected for them shows that the
    // number of lines is checked before repeats.
    std::vector<ReturnLineInput> many(201, ReturnLineInput{1, 1});
    struct Case {
        char const* label;
        SaleReturnInput input;
        char const* message;
    };
    // The note's length is counted in characters after trimming: "Ổn" is two, although it takes
    // more than two bytes. In the last case the repeated line isn't next to its twin, so comparing
    // neighbours would miss it.
    Case const cases[] = {
        {"order id 0, short note", {0, "ab", {}}, sales_messages::order_id_invalid},
        {"two letters", back({{noodles, 1}}, "ab"), sales_messages::return_note_too_short},
        {"two letters with marks in blanks", back({{noodles, 1}}, "  Ổn \t"), sales_messages::return_note_too_short},
        {"blanks", back({{noodles, 1}}, "     "), sales_messages::return_note_too_short},
        {"no lines", back({}), sales_messages::return_lines_required},
        {"201 lines", back(many), sales_messages::return_lines_required},
        {"line id 0", back({{0, 1}}), sales_messages::return_lines_invalid},
        {"quantity 0", back({{noodles, 0}}), sales_messages::return_lines_invalid},
        {"quantity above 10^9", back({{noodles, 1'000'000'001}}), sales_messages::return_lines_invalid},
        {"one line twice", back({{noodles, 1}, {milk, 1}, {noodles, 1}}), sales_messages::return_lines_invalid},
    };
    Rows before = sales_tables_dump();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        expect_error(sale_return(db, c.input), validation(c.message));
    }
    // Three letters of any script pass; then the guard, before the order is looked up.
    expect_error(sale_return(db, back({{noodles, 1}}, "Ổđế")), conflict(db_messages::update_in_progress));
    expect_error(sale_return(db, back({{noodles, 1}}, "Hỏng", 999)), conflict(db_messages::update_in_progress));
    EXPECT_EQ(sales_tables_dump(), before);
}

TEST_F(SaleReturnTest, RefusalsFoundInTheBookWriteNothing)
{
    // A second order, whose line exists but doesn't belong to the fixture's sale.
    SaleOrder other = must(sale_checkout(db, transfer_sale({line(2, 1, 10000)})));
    struct Case {
        char const* label;
        SaleReturnInput input;
        AppError expected;
    };
    // A line of another order and a line that doesn't exist get the same answer.
    Case const cases[] = {
        {"no such order", back({{noodles, 1}}, "Hỏng", 999), not_found(sales_messages::order_not_found)},
        {"a line of another order behind a valid one", back({{noodles, 1}, {other.items.at(0).id, 1}}),
            validation(sales_messages::return_line_foreign)},
        {"no such line", back({{999, 1}}), validation(sales_messages::return_line_foreign)},
    };
    Rows before = sales_tables_dump();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        expect_error(sale_return(db, c.input), c.expected);
        EXPECT_EQ(sales_tables_dump(), before);
    }
    // Stock that would pass 10^9 rolls back what the return had written.
    exec_sql(db, "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) "
                 "VALUES (5, 'adjustment', 24, 999999999, 999999975, 'Kiểm kho');"
                 "UPDATE products SET stock = 999999999 WHERE id = 5");
    before = sales_tables_dump();
    // The noodles could go back, but two boxes would make 1,000,000,001. The failure comes on the
    // second line, so the first must be undone with it.
    expect_error(sale_return(db, back({{noodles, 1}, {milk, 2}})), validation(sales_messages::return_stock_too_large));
    EXPECT_EQ(sales_tables_dump(), before);
}

TEST_F(SaleReturnTest, ACreditReturnLowersTheDebtNeverBelowZero)
{
    // 50,000 on credit; the customer has paid 20,000 of it since.
    SaleOrder credit = must(sale_checkout(db, debt_sale({line(1, 5, 4000), line(5, 2, 15000)}, "Chị Hoa", "0903")));
    // Books the payment by hand, as both a balance and an entry. The UPDATE needs no WHERE, since
    // this is the only debtor.
    exec_sql(db, "UPDATE debtors SET balance = 30000;"
                 "INSERT INTO debt_transactions(debtor_id, transaction_type, amount, balance_after) VALUES (1, 'payment', 20000, 30000)");
    // The goods are worth 5 x 4,000 + 2 x 15,000 = 50,000 but only 30,000 is still owed, so the
    // entry is for 30,000 and the balance stops at 0.
    SaleOrder after = must(sale_return(db, back({{credit.items.at(0).id, 5}, {credit.items.at(1).id, 2}}, "Trả cả đơn", credit.id)));
    EXPECT_EQ(after.status, "returned");
    EXPECT_EQ(query_int(db, "SELECT balance FROM debtors"), 0);
    EXPECT_EQ(dump_rows(db.database_path, "SELECT debtor_id, sale_order_id, sale_return_id, transaction_type, amount, balance_after, note "
                                          "FROM debt_transactions WHERE transaction_type = 'return'"),
        (Rows{"1|2|1|'return'|30000|0|'Trả cả đơn'"}));

    // A second credit sale, fully paid: its return leaves the book alone.
    SaleOrder paid = must(sale_checkout(db, debt_sale({line(1, 2, 4000)}, "chi hoa", "0903")));
    exec_sql(db, "UPDATE debtors SET balance = 0;"
                 "INSERT INTO debt_transactions(debtor_id, transaction_type, amount, balance_after) VALUES (1, 'payment', 8000, 0)");
    int64_t entries = count_rows(db, "debt_transactions");
    must(sale_return(db, back({{paid.items.at(0).id, 1}}, "Bể gói", paid.id)));
    // With nothing owed no entry is written at all, not even one over 0.
    EXPECT_EQ(count_rows(db, "debt_transactions"), entries);
    EXPECT_EQ(query_int(db, "SELECT balance FROM debtors"), 0);
}

TEST_F(SaleReturnTest, ALongNoteIsKeptWholeAndTheMovementReasonCut)
{
    // A credit sale, because its return copies the note into the debt book too. It is the second
    // order, hence DH-000002 below.
    SaleOrder credit = must(sale_checkout(db, debt_sale({line(1, 2, 4000)}, "Anh Ba")));
    std::string note;
    for (int i = 0; i < 500; ++i)
        note += "ễ";
    must(sale_return(db, back({{credit.items.at(0).id, 1}}, note, credit.id)));
    EXPECT_EQ(query_text(db.database_path, "SELECT note FROM sales_returns"), note);
    EXPECT_EQ(query_text(db.database_path, "SELECT note FROM debt_transactions WHERE transaction_type = 'return'"), note);
    std::string reason = query_text(db.database_path, "SELECT reason FROM inventory_movements WHERE movement_type = 'return'");
    // SQLite's length() counts characters, not bytes. The text before the note takes 20 of the
    // 500, so 480 letters of the note remain; the cut falls at the end and spares the order's
    // code.
    EXPECT_EQ(query_int(db, "SELECT length(reason) FROM inventory_movements WHERE movement_type = 'return'"), 500);
    EXPECT_TRUE(reason.starts_with("Trả hàng DH-000002: ễễ"));
}

TEST_F(SaleReturnTest, TheAnswerStandsBeforeCommitSoACommittedReturnNeverFails)
{
    // The folder moves away at the last step before COMMIT: nothing can open
    // the file again, so the answer must already stand.
    std::filesystem::path const data = db.database_path.parent_path();
    // A sibling of the data folder, so the move is a plain rename within one file system.
    std::filesystem::path const away = data.string() + ".away";
    // Starts as an error, so a call that never ran can't pass for a success.
    Result<SaleOrder> result = validation("not run");
    {
        // The inner block ends the seam before the folder is moved back and the order is read
        // again.
        test_seams::ScopedSeam seam("transaction.commit", [&] { std::filesystem::rename(data, away); });
        result = sale_return(db, back({{noodles, 2}}));
    }
    std::filesystem::rename(away, data);
    ASSERT_FALSE(result.is_error()) << result.error().message;
    EXPECT_EQ(result.value().items.at(0).returned_quantity, 2);
    // A fresh read shows that the commit reached the file while its folder was away.
    EXPECT_EQ(must(sale_order_get(db, sold.id)).status, "partial_return");
}

// Derives from SalesTest directly, so these tests start without the sale that SaleReturnTest
// makes.
class SaleOrderGetTest : public SalesTest {};

TEST_F(SaleOrderGetTest, ReadsOneOrderOrSaysWhyNot)
{
    SaleOrder sold = must(sale_checkout(db, cash_sale({line(5, 1, 12000), line(1, 2, 4000)}, 20000)));
    SaleOrder read = must(sale_order_get(db, sold.id));
    EXPECT_EQ(read.code, sold.code);
    EXPECT_EQ(read.created_at, sold.created_at);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[0].product_id, 5);  // the checkout's line order
    EXPECT_EQ(read.items[1].product_code, "MTHHG200-1");
    EXPECT_EQ(read.cash_received, 20000);
    EXPECT_EQ(read.change_due, 0);

    // Both values are spelled as int64_t because the braces must deduce one type. They are refused
    // as invalid, not as missing.
    for (int64_t id : {int64_t{0}, int64_t{-7}}) {
        auto refused = sale_order_get(db, id);
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error(), validation(sales_messages::order_id_invalid));
    }
    // An id beyond 32 bits, well-formed but unknown, is reported as not found.
    auto missing = sale_order_get(db, 9'000'000'000'000);
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error(), not_found(sales_messages::order_not_found));
    // An order without its payment row counts as missing.
    exec_sql(db, "DELETE FROM sales_payments");
    EXPECT_EQ(sale_order_get(db, sold.id).error(), not_found(sales_messages::order_not_found));
}
