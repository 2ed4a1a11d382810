/*
 * Checks what purchase_create refuses and what it writes. A receipt raises stock and latest cost,
 * adds inventory movements and, when unpaid, adds its total to a supplier account. The input is
 * built by receipt() and the results are read both from the returned PurchaseReceipt and from the
 * tables, since either could be wrong alone. Refusals are followed by checks that no receipt row
 * was left behind.
 */
#include "purchases/purchase_commands.h"
#include "purchases/purchase_messages.h"
#include "support/debts_fixture.h"

#include <gtest/gtest.h>

namespace msg = purchase_messages;

namespace {

// The arguments are ordered by how often a test sets them, not by the order of the input's fields,
// so the braces below reorder them. The defaults make a paid receipt with no supplier and a valid
// date; the note is always empty and is set afterwards where a test needs one.
CreatePurchaseInput receipt(std::vector<PurchaseLineInput> lines, std::string status = "paid", std::string supplier = "",
                            std::string date = "2026-03-15")
{
    return {std::move(date), std::move(supplier), "", std::move(status), std::move(lines)};
}

std::string id_text(int64_t id) { return std::to_string(id); }

}

class PurchaseCreateTest : public DebtsTest {
protected:
    int64_t stock_of(int64_t product_id) { return query_int(db, "SELECT stock FROM products WHERE id = " + id_text(product_id)); }
    // Products 101, 102, ... in the seed unit "Gói", stock 0, with their opening movements.
    void add_products(int count)
    {
        // The recursive query counts i from 1 to count and gives product 100 + i. The count has to
        // be at least 1, because the starting row is made before the bound is tested.
        exec_sql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) + ") "
                     "INSERT INTO products(id, name, code, sale_price, unit_name) SELECT 100 + i, 'Hàng ' || i, 'H-' || i, 1000, 'Gói' FROM n");
    }
};

TEST_F(PurchaseCreateTest, ChecksInputInOrderThenTheGuard)
{
    // The guard is up for every case below. A validation error from any of them therefore shows
    // that the check ran before the guard.
    set_update_preparing(db);
    int64_t const big = 1'000'000'000;
    // These lines also repeat product 1, which is an error of its own, so the case shows that the
    // number of lines is checked first.
    std::vector<PurchaseLineInput> too_many(201, {1, 1, 1});
    struct Case {
        char const* label;
        CreatePurchaseInput input;
        std::string message;
    };
    // Many cases break two rules at once to fix which one answers: the number of lines, then the
    // payment status, then the lines, then the date. Lines are judged one after another, so of a
    // bad line and a too large one the first in input order decides. The smallest excess over
    // 10^15 tried is 1,000,001 x 10^9, which is 10^15 + 10^9, with quantity and cost each inside
    // its own limit.
    Case const cases[] = {
        {"no line", receipt({}, "x", "", "bad"), msg::no_lines},
        {"201 lines", receipt(too_many, "x"), "Mỗi phiếu được có tối đa 200 mặt hàng."},
        {"status before lines", receipt({{0, 0, 0}}, "Paid"), msg::payment_status_invalid},
        {"status with a blank", receipt({{1, 1, 1}}, " unpaid"), msg::payment_status_invalid},
        {"lines before the date", receipt({{1, 0, 1}}, "paid", "", "2023-02-29"), msg::lines_invalid},
        {"product id 0", receipt({{0, 1, 1}}), msg::lines_invalid},
        {"quantity above 10^9", receipt({{1, big + 1, 1}}), msg::lines_invalid},
        {"cost 0", receipt({{1, 1, 0}}), msg::lines_invalid},
        {"cost above 10^12", receipt({{1, 1, 1'000'000'000'001}}), msg::lines_invalid},
        {"same product twice", receipt({{1, 1, 100}, {1, 2, 200}}), msg::lines_invalid},
        {"bad line, then too large", receipt({{1, 0, 1}, {2, big, 1'000'000'000'000}}), msg::lines_invalid},
        {"too large, then bad line", receipt({{2, big, 1'000'000'000'000}, {1, 0, 1}}), msg::line_total_too_large},
        {"line just above 10^15", receipt({{1, 1'000'001, 1'000'000'000}}), msg::line_total_too_large},
        {"bad date", receipt({{1, 1, 1}}, "unpaid", "", "2024-1-05"), msg::date_invalid},
        {"full-width date", receipt({{1, 1, 1}}, "unpaid", "", "２０２４-01-05"), msg::date_invalid},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = purchase_create(db, c.input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(c.message));
    }
    // Line total exactly 10^15 passes the checks; the guard refuses it.
    auto guarded = purchase_create(db, receipt({{1, 1'000'000, 1'000'000'000}}, "unpaid"));
    ASSERT_TRUE(guarded.is_error());
    EXPECT_EQ(guarded.error(), conflict(db_messages::update_in_progress));
    EXPECT_EQ(count_rows(db, "purchase_receipts"), 0);
}

TEST_F(PurchaseCreateTest, APaidReceiptRaisesStockAndCostAndWritesEveryRow)
{
    // Product 4 is stopped ('inactive'): it is received all the same.
    CreatePurchaseInput input = receipt({{4, 6, 41'000}, {1, 30, 2'900}}, "paid", "  Đại\x01 Lợi ", "2026-03-15");
    // The newline is a control character and is dropped without a blank in its place, which joins
    // the two words in the stored note.
    input.note = "giao\nsáng";
    PurchaseReceipt stored = must(purchase_create(db, input));
    EXPECT_EQ(stored.code, "PN-000001");
    EXPECT_EQ(stored.purchase_date, "2026-03-15");
    EXPECT_EQ(stored.supplier_name, "Đại Lợi");  // control character dropped
    EXPECT_EQ(stored.note, "giaosáng");
    // 246,000 for product 4 and 87,000 for product 1 make 333,000.
    EXPECT_EQ(stored.total, 6 * 41'000 + 30 * 2'900);
    EXPECT_EQ(stored.payment_status, "paid");
    // Date, "T" and time down to milliseconds, as in 2026-01-05T09:00:00.000, take 23 characters.
    EXPECT_EQ(stored.created_at.size(), 23u);
    ASSERT_EQ(stored.items.size(), 2u);
    EXPECT_EQ(stored.items[0].product_id, 4);  // input order
    EXPECT_EQ(stored.items[0].product_name, "Dầu ăn chai 1 lít");
    EXPECT_EQ(stored.items[0].product_code, "DAS1L-1");
    EXPECT_EQ(stored.items[0].unit, "Chai");
    EXPECT_EQ(stored.items[1].line_total, 87'000);

    EXPECT_EQ(dump_rows(db.database_path, "SELECT code, supplier_name, total, payment_status, supplier_account_id FROM purchase_receipts"),
        (std::vector<std::string>{"'PN-000001'|'Đại Lợi'|333000|'paid'|NULL"}));
    // The movements follow the input lines, product 4 before product 1, and each holds the stock
    // on both sides of the change: 18 + 6 = 24 and 120 + 30 = 150.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT product_id, quantity_before, quantity_after, quantity_delta, reason FROM inventory_movements "
                                          "WHERE movement_type = 'purchase' ORDER BY id"),
        (std::vector<std::string>{"4|18|24|6|'Nhập hàng PN-000001'", "1|120|150|30|'Nhập hàng PN-000001'"}));
    // Receiving goods does not make the stopped product active again.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT id, stock, latest_cost, status FROM products WHERE id IN (1, 4) ORDER BY id"),
        (std::vector<std::string>{"1|150|2900|'active'", "4|24|41000|'inactive'"}));
    EXPECT_EQ(count_rows(db, "supplier_accounts"), 0);  // paid: no account read or opened
    EXPECT_EQ(count_rows(db, "supplier_debt_transactions"), 0);
    EXPECT_EQ(must(purchase_get(db, stored.id)).items.size(), 2u);
}

TEST_F(PurchaseCreateTest, UnpaidReceiptsAddToTheSupplierFoundByNameKey)
{
    // The outer blanks are trimmed but the double blank inside stays in the stored name. The key
    // folds it to one, along with case and marks, so all three spellings meet in one account.
    PurchaseReceipt first = must(purchase_create(db, receipt({{2, 10, 8'000}}, "unpaid", " Nhà Phân  Phối Số Một ")));
    PurchaseReceipt second = must(purchase_create(db, receipt({{2, 5, 9'000}}, "unpaid", "nha phan phoi so mot")));
    must(purchase_create(db, receipt({{3, 1, 1'000}}, "unpaid", "NHÀ PHÂN PHỐI SỐ MỘT")));
    EXPECT_EQ(second.supplier_name, "nha phan phoi so mot");  // each receipt keeps its own text
    // The account keeps the name of the receipt that opened it, and its balance is 80,000 + 45,000
    // + 1,000 = 126,000.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT name, normalized_name, balance, phone, note FROM supplier_accounts"),
        (std::vector<std::string>{"'Nhà Phân  Phối Số Một'|'nha phan phoi so mot'|126000|''|''"}));
    // Each debt row records the balance just after it, so the last balance_after has to equal the
    // account's balance.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT supplier_account_id, purchase_receipt_id, transaction_type, amount, balance_after, note "
                                          "FROM supplier_debt_transactions ORDER BY id"),
        (std::vector<std::string>{"1|1|'purchase'|80000|80000|'Chưa trả PN-000001'",
            "1|2|'purchase'|45000|125000|'Chưa trả PN-000002'", "1|3|'purchase'|1000|126000|'Chưa trả PN-000003'"}));
    (void)first;
}

TEST_F(PurchaseCreateTest, UnpaidWithoutSupplierNameGoesToTheUnnamedAccount)
{
    // A name of blanks only counts as no name, just like the empty one in the next receipt.
    must(purchase_create(db, receipt({{5, 1, 9'000}}, "unpaid", " \t")));
    must(purchase_create(db, receipt({{6, 1, 50'000}}, "unpaid", "")));
    must(purchase_create(db, receipt({{7, 1, 4'000}}, "paid", "")));
    // 9,000 + 50,000 = 59,000; the paid receipt of 4,000 adds nothing.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT name, balance FROM supplier_accounts"),
        (std::vector<std::string>{"'Nhà cung cấp chưa ghi tên'|59000"}));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT supplier_name, supplier_account_id FROM purchase_receipts ORDER BY id"),
        (std::vector<std::string>{"''|1", "''|1", "''|NULL"}));
}

TEST_F(PurchaseCreateTest, CodesArePaddedToSixDigitsAndLongerIdsWrittenWhole)
{
    // SQLite keeps the last id given out by an AUTOINCREMENT table here, so 6 makes the next
    // receipt number 7. The table has no entry before its first insert, which is why this is an
    // INSERT and the later change an UPDATE.
    exec_sql(db, "INSERT INTO sqlite_sequence(name, seq) VALUES ('purchase_receipts', 6)");
    EXPECT_EQ(must(purchase_create(db, receipt({{1, 1, 1}}))).code, "PN-000007");
    exec_sql(db, "UPDATE sqlite_sequence SET seq = 1234566 WHERE name = 'purchase_receipts'");
    PurchaseReceipt long_id = must(purchase_create(db, receipt({{1, 1, 1}})));
    EXPECT_EQ(long_id.id, 1234567);
    // Six digits are a minimum width: a seventh digit is written out, not cut.
    EXPECT_EQ(long_id.code, "PN-1234567");
    EXPECT_EQ(query_text(db.database_path, "SELECT reason FROM inventory_movements ORDER BY id DESC LIMIT 1"), "Nhập hàng PN-1234567");
}

TEST_F(PurchaseCreateTest, TwoHundredLinesAreOneReceipt)
{
    add_products(200);
    std::vector<PurchaseLineInput> lines;
    // Line i receives i pieces at 10 each, so the total is 10 x (1 + ... + 200) = 201,000 and a
    // line that is lost or swapped shows in the total or the stock.
    for (int i = 1; i <= 200; ++i)
        lines.push_back({100 + i, i, 10});
    PurchaseReceipt stored = must(purchase_create(db, receipt(lines, "unpaid", "Kho tổng")));
    // 200 is the most a receipt may hold; the 201 lines of the first test are refused.
    ASSERT_EQ(stored.items.size(), 200u);
    EXPECT_EQ(stored.items[199].product_id, 300);
    EXPECT_EQ(stored.total, 10 * 200 * 201 / 2);
    EXPECT_EQ(stock_of(300), 200);
}

TEST_F(PurchaseCreateTest, StockAndTotalLimitsAndMissingProducts)
{
    // The stock is set 10 below the limit of 10^9. The movement added with it keeps the product's
    // history in step with its stock: 6 + 999,999,984 = 999,999,990.
    exec_sql(db, "UPDATE products SET stock = 999999990 WHERE id = 2;"
                 "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) "
                 "VALUES (2, 'adjustment', 6, 999999990, 999999984, 'Kiểm kho')");
    struct Case {
        char const* label;
        CreatePurchaseInput input;
        // A whole AppError and not just a message, as the kinds differ here: two validations and
        // one not found.
        AppError error;
    };
    // Product 2 would reach 999,999,990 + 11 = 10^9 + 1. In the second case each line is below
    // 10^15 but the sum is 10^15 + 10^6. In the first and third cases a good line for product 1
    // comes first, so a receipt written in part would show in its stock.
    Case const cases[] = {
        {"stock past 10^9", receipt({{1, 1, 1}, {2, 11, 1}}), validation("Tồn kho Nước ngọt có ga lon sau khi nhập vượt giới hạn.")},
        {"total past 10^15", receipt({{1, 1'000'000, 600'000'000}, {5, 1'000'000, 400'000'001}}), validation(msg::total_too_large)},
        {"missing product", receipt({{1, 1, 1}, {99, 1, 1}}), not_found(msg::product_missing)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = purchase_create(db, c.input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_EQ(count_rows(db, "purchase_receipts"), 0);
    EXPECT_EQ(stock_of(1), 120);
    // The refused receipt had one piece more: 10 lands exactly on the limit and is accepted.
    must(purchase_create(db, receipt({{2, 10, 1}})));
    EXPECT_EQ(stock_of(2), 1'000'000'000);
    must(purchase_create(db, receipt({{1, 1'000'000, 600'000'000}, {5, 1'000'000, 400'000'000}})));  // exactly 10^15
}

TEST_F(PurchaseCreateTest, EveryLineSetsTheLatestCostLowerOrHigher)
{
    // Product 1 goes down from the seed's 3,200 to 1: the last cost paid replaces the old one,
    // with no average and no maximum.
    must(purchase_create(db, receipt({{1, 1, 1}, {2, 1, 99'999}})));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT latest_cost FROM products WHERE id IN (1, 2) ORDER BY id"),
        (std::vector<std::string>{"1", "99999"}));
}

TEST_F(PurchaseCreateTest, ASupplierBalancePastTheCeilingChangesNothing)
{
    int64_t account = supplier("Đông Á");
    // The balance is put 1,000 below 10^15, so the 1,001 of the receipt below would bring it to
    // 10^15 + 1.
    add_debt("supplier", account, 999'999'999'999'000);
    // "dong a" has the same key as "Đông Á", so the debt is aimed at the nearly full account and
    // not at a new one.
    auto result = purchase_create(db, receipt({{1, 1, 1'001}}, "unpaid", "dong a"));
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    // Receipt, lines, stock, cost and balance all have to be as before: a debt that cannot be
    // booked takes the whole receipt with it.
    EXPECT_EQ(count_rows(db, "purchase_receipts"), 0);
    EXPECT_EQ(count_rows(db, "purchase_receipt_items"), 0);
    EXPECT_EQ(stock_of(1), 120);
    EXPECT_EQ(query_int(db, "SELECT latest_cost FROM products WHERE id = 1"), 3'200);
    EXPECT_EQ(balance("supplier_accounts", account), 999'999'999'999'000);
}

TEST_F(PurchaseCreateTest, LongSupplierNamesAndNotesAreCut)
{
    CreatePurchaseInput input = receipt({{1, 1, 1}}, "unpaid", std::string(250, 's'));
    input.note = std::string(600, 'n');
    PurchaseReceipt stored = must(purchase_create(db, input));
    EXPECT_EQ(stored.supplier_name, std::string(200, 's'));
    EXPECT_EQ(stored.note, std::string(500, 'n'));
    // The account is opened under the name already cut to 200, the same text the receipt shows.
    EXPECT_EQ(query_text(db.database_path, "SELECT name FROM supplier_accounts"), std::string(200, 's'));
}
