/*
 * Checks the reading side of purchases: one receipt by id, the filtered history, the product list
 * offered for a receipt, and the version text that tells whether that list has changed. Receipts
 * are written through purchase_create by receive(), then adjusted by SQL where a test needs fixed
 * time stamps. The codes follow the order of the receive() calls, so expected lists can name
 * receipts by code. The product list is compared with SQLite's own sort and with its version
 * before and after single edits.
 */
#include "purchases/purchase_commands.h"
#include "purchases/purchase_messages.h"
#include "support/debts_fixture.h"

#include "support/list_reply.h"

#include <gtest/gtest.h>

namespace msg = purchase_messages;

class PurchaseReadsTest : public DebtsTest {
protected:
    // Answers the new receipt's id; the note is left empty.
    int64_t receive(std::string date, std::string supplier, std::string status, std::vector<PurchaseLineInput> lines)
    {
        return must(purchase_create(db, {std::move(date), std::move(supplier), "", std::move(status), std::move(lines)})).id;
    }
    // Reduces the history to its codes, in the order answered, so one comparison covers both which
    // receipts match and how they are sorted.
    std::vector<std::string> codes(PurchaseHistoryFilter const& filter)
    {
        std::vector<std::string> out;
        for (auto const& row : must(purchase_history_list(db, filter)))
            out.push_back(row.code);
        return out;
    }
};

TEST_F(PurchaseReadsTest, GetAnswersTheReceiptWithItsLinesInWrittenOrder)
{
    // The products are given as 9, 1, 6, which is sorted neither up nor down, so only the written
    // order can pass.
    int64_t id = receive("2026-01-05", "Lan", "paid", {{9, 2, 30'000}, {1, 5, 3'000}, {6, 1, 50'000}});
    PurchaseReceipt receipt = must(purchase_get(db, id));
    EXPECT_EQ(receipt.code, "PN-000001");
    std::vector<int64_t> products;
    for (auto const& item : receipt.items)
        products.push_back(item.product_id);
    EXPECT_EQ(products, (std::vector<int64_t>{9, 1, 6}));
    struct Case {
        int64_t id;
        AppError error;
    };
    // Ids below 1 are refused as invalid. 2 is a valid id that nothing has yet, as one receipt was
    // written, so it is not found.
    Case const cases[] = {
        {0, validation(msg::receipt_id_invalid)}, {-5, validation(msg::receipt_id_invalid)}, {2, not_found(msg::receipt_not_found)}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.id);
        auto result = purchase_get(db, c.id);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), c.error);
    }
}

TEST_F(PurchaseReadsTest, HistoryFiltersByDatesSupplierAndPaymentInItsOrder)
{
    // The suppliers come in pairs that a careless search would mix up: "50%" used as a pattern
    // would also find "Kho 500", and "a_b" would also find "axb".
    receive("2026-01-05", "Giảm 50% Hàng", "paid", {{1, 2, 10}, {2, 3, 10}});  // PN-000001
    receive("2026-01-05", "Kho 500", "unpaid", {{1, 1, 10}});                  // PN-000002
    receive("2026-01-06", "a_b", "paid", {{1, 1, 10}});                        // PN-000003
    receive("2026-01-04", "axb", "unpaid", {{1, 1, 10}});                      // PN-000004
    receive("2026-01-07", "C:\\kho", "paid", {{1, 1, 10}});                    // PN-000005
    receive("2026-01-07", "PHAT", "paid", {{1, 1, 10}});                       // PN-000006
    receive("2026-01-07", "phát", "paid", {{1, 1, 10}});                       // PN-000007
    // Within one date the later recorded first; one time stamp: higher id first.
    exec_sql(db, "UPDATE purchase_receipts SET created_at = '2026-01-05T09:00:00.000' WHERE id = 2;"
                 "UPDATE purchase_receipts SET created_at = '2026-01-05T10:00:00.000' WHERE id = 1;"
                 "UPDATE purchase_receipts SET created_at = '2026-01-07T10:00:00.000' WHERE id IN (5, 6, 7)");

    struct Case {
        char const* label;
        PurchaseHistoryFilter filter;
        std::vector<std::string> codes;
    };
    // A keyword of blanks and control characters filters nothing, so that case is decided by the
    // payment status alone. Both ends of the date range are included.
    Case const cases[] = {
        {"all, newest date first", {"2026-01-01", "2026-01-31", "", ""},
            {"PN-000007", "PN-000006", "PN-000005", "PN-000003", "PN-000001", "PN-000002", "PN-000004"}},
        {"one day", {"2026-01-05", "2026-01-05", "", ""}, {"PN-000001", "PN-000002"}},
        {"percent literally", {"2026-01-01", "2026-01-31", "50%", ""}, {"PN-000001"}},
        {"underscore literally", {"2026-01-01", "2026-01-31", "a_b", ""}, {"PN-000003"}},
        {"backslash literally", {"2026-01-01", "2026-01-31", "\\", ""}, {"PN-000005"}},
        {"ASCII case folds, marks do not", {"2026-01-01", "2026-01-31", "phat", ""}, {"PN-000006"}},
        {"blank keyword", {"2026-01-01", "2026-01-31", " \x01\t", "unpaid"}, {"PN-000002", "PN-000004"}},
        {"paid only", {"2026-01-05", "2026-01-06", "", "paid"}, {"PN-000003", "PN-000001"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(codes(c.filter), c.codes);
    }
    // Only the ASCII "g" has to fold here; the marked letter is the same in both texts. The
    // receipt has 2 lines, 2 + 3 = 5 pieces and 20 + 30 = 50 in total.
    auto first = must(purchase_history_list(db, {"2026-01-05", "2026-01-05", "giảm", ""}));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].item_count, 2);
    EXPECT_EQ(first[0].total_quantity, 5);
    EXPECT_EQ(first[0].total, 50);
}

TEST_F(PurchaseReadsTest, HistoryRefusesBadFilters)
{
    struct Case {
        char const* label;
        PurchaseHistoryFilter filter;
        char const* message;
    };
    // The first case is wrong in three ways: a day that does not exist, a start after the end and
    // an unknown status. The date error wins, so dates are checked before the range and the
    // status.
    Case const cases[] = {
        {"bad start before the range", {"2026-02-30", "2026-01-01", "", "x"}, msg::date_invalid},
        {"bad end", {"2026-01-01", "2026-1-31", "", ""}, msg::date_invalid},
        {"start after end", {"2026-01-02", "2026-01-01", "", ""}, msg::date_range_invalid},
        {"capital status", {"2026-01-01", "2026-01-01", "", "PAID"}, msg::payment_status_invalid},
        {"status with a blank", {"2026-01-01", "2026-01-01", "", " paid"}, msg::payment_status_invalid},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = purchase_history_list(db, c.filter);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(c.message));
    }
}

TEST_F(PurchaseReadsTest, ProductsListActiveFirstByNameWithCovers)
{
    // The pictures get ids 1 to 5 in this order. Product 1 has its marked cover at the last
    // position, and product 2 has no mark and its lowest position on the later id, so neither
    // "first row" nor "lowest id" gives the right cover.
    exec_sql(db, "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) VALUES "
                 "(1, 'a.jpg', 'a.jpg', 'image/jpeg', 0, 0), (1, 'b.jpg', 'b.jpg', 'image/jpeg', 1, 0), "
                 "(1, 'c.jpg', 'c.jpg', 'image/jpeg', 2, 1), (2, 'd.jpg', 'd.jpg', 'image/jpeg', 1, 0), "
                 "(2, 'e.jpg', 'e.jpg', 'image/jpeg', 0, 0)");
    // The lower-case "b" would sort after every capital "B" if bytes were compared without
    // folding.
    exec_sql(db, "UPDATE products SET name = 'bánh mới' WHERE id = 11");
    auto products = listed<PurchaseProduct>(must(purchase_products_list(db)));
    ASSERT_EQ(products.size(), 12u);
    EXPECT_EQ(products.back().id, 4);  // the one stopped product comes last
    EXPECT_EQ(products.back().status, "inactive");
    std::vector<std::string> names;
    for (auto const& p : products)
        names.push_back(p.name);
    // NOCASE folds the ASCII "B" only; the accented letters compare as stored.
    EXPECT_EQ(names[0], "bánh mới");
    // After the shared "Bánh " the next letters m, p, q decide these three places.
    EXPECT_EQ(names[1], "Bánh phủ ca cao hộp 12 cái");
    EXPECT_EQ(names[2], "Bánh quy bơ");
    for (auto const& p : products) {
        SCOPED_TRACE(p.id);
        // Stays empty for products without pictures: they answer no cover id at all.
        std::optional<int64_t> cover;
        if (p.id == 1)
            cover = 3;  // the marked cover, though third
        if (p.id == 2)
            cover = 5;  // no cover: the lowest position
        EXPECT_EQ(p.cover_image_id, cover);
    }
    EXPECT_EQ(products[2].barcode, "");  // NULL barcode
}

TEST_F(PurchaseReadsTest, ProductsListKeepsSQLitesNocaseOrder)
{
    // Names that differ in ASCII case, in accented capitals, by a prefix,
    // and equal names; stopped products among them.
    exec_sql(db, "UPDATE products SET name = CASE id WHEN 1 THEN 'abc' WHEN 2 THEN 'ABC' WHEN 3 THEN 'Ab' WHEN 5 THEN 'ábc' "
                 "WHEN 6 THEN 'Ábc' WHEN 7 THEN 'abc d' WHEN 8 THEN 'b' WHEN 9 THEN '_x' WHEN 10 THEN 'Z' ELSE name END;"
                 "UPDATE products SET status = 'inactive' WHERE id IN (2, 11)");
    std::vector<std::string> ids;
    for (auto const& p : listed<PurchaseProduct>(must(purchase_products_list(db))))
        ids.push_back(std::to_string(p.id));
    // The expected order comes from SQLite itself and not from a list written by hand. Ids are
    // compared as text because dump_rows answers text.
    EXPECT_EQ(ids, dump_rows(db.database_path, "SELECT id FROM products ORDER BY CASE status WHEN 'active' THEN 0 ELSE 1 END, "
                                               "name COLLATE NOCASE, id"));
}

TEST_F(PurchaseReadsTest, ProductsVersionMovesWithEveryChangeOfTheListAndOnlyThen)
{
    std::string version = must(purchase_products_version(db));
    EXPECT_EQ(version.size(), 16u);
    // Asking twice without a change must give the same text, or a caller comparing versions would
    // see changes that never happened.
    EXPECT_EQ(must(purchase_products_version(db)), version);
    // What the list shows, each on its own, then what it does not show.
    struct Case {
        char const* label;
        char const* sql;
        bool moves;
    };
    // The renamed product keeps its number of characters, so a version made from lengths would
    // miss it. The last case changes a products row in a column the list leaves out, so the
    // version must stay.
    Case const cases[] = {
        {"stock", "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) "
                  "SELECT id, 'adjustment', stock, stock + 1, 1, 'Kiểm kho' FROM products WHERE id = 3;"
                  "UPDATE products SET stock = stock + 1 WHERE id = 3", true},
        {"latest cost", "UPDATE products SET latest_cost = latest_cost + 1 WHERE id = 3", true},
        {"name, same length", "UPDATE products SET name = 'X' || substr(name, 2) WHERE id = 5", true},
        {"status", "UPDATE products SET status = 'inactive' WHERE id = 6", true},
        {"barcode", "UPDATE products SET barcode = '123' WHERE id = 7", true},
        {"cover picture", "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) "
                          "VALUES (8, 'p.jpg', 'p.jpg', 'image/jpeg', 0, 1)", true},
        {"new product", "INSERT INTO products(name, code, sale_price, latest_cost, stock, unit_name, low_stock, status) "
                        "VALUES ('Mới', 'MOI1', 1, 1, 0, 'Chai', 0, 'active')", true},
        {"sale price, not listed", "UPDATE products SET sale_price = sale_price + 1 WHERE id = 3", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // The list is read before and after as well, which checks the moves column itself: the
        // version has to change exactly when the list's JSON does.
        std::string const list_before = must(purchase_products_list(db)).json;
        exec_sql(db, c.sql);
        std::string const now = must(purchase_products_version(db));
        EXPECT_EQ(now != version, c.moves);
        EXPECT_EQ(must(purchase_products_list(db)).json != list_before, c.moves);
        // The edits pile up in one database, so each case is measured against the state the one
        // before it left.
        version = now;
    }
    // A receipt changes stock and latest cost.
    receive("2026-01-05", "Lan", "paid", {{1, 2, 30'000}});
    EXPECT_NE(must(purchase_products_version(db)), version);
}
