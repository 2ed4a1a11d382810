#include "sales/sales_commands.h"
#include "sales/sales_messages.h"
#include "support/sales_fixture.h"

#include "support/list_reply.h"

#include <gtest/gtest.h>

using Rows = std::vector<std::string>;

class SalesHistoryTest : public SalesTest {
protected:
    // One sale at a given local time, answered by its id.
    int64_t sale_at(std::string const& created_at, std::string customer = "", std::vector<SaleLineInput> items = {})
    {
        if (items.empty())
            items = {line(1, 1, 4000)};
        CheckoutInput input = transfer_sale(std::move(items));
        input.customer_name = std::move(customer);
        int64_t id = must(sale_checkout(db, input)).id;
        exec_sql(db, "UPDATE sales_orders SET created_at = '" + created_at + "' WHERE id = " + std::to_string(id));
        return id;
    }
    std::vector<std::string> codes(std::string from, std::string to, std::string keyword = "")
    {
        std::vector<std::string> out;
        for (auto const& row : must(sales_history_list(db, {std::move(from), std::move(to), std::move(keyword)})))
            out.push_back(row.code);
        return out;
    }
};

TEST_F(SalesHistoryTest, ADateRangeListsItsSalesNewestFirst)
{
    sale_at("2026-12-14T23:59:59.999");
    sale_at("2026-12-15T00:00:00.000", "Chị Đào", {line(1, 10, 4000), line(5, 10, 12000), line(2, 1, 10000)});
    sale_at("2026-12-15T18:30:00.000");
    sale_at("2026-12-15T18:30:00.000");  // same time: the higher id first
    sale_at("2026-12-16T00:00:00.000");
    // An order without lines is no sale of the history.
    exec_sql(db, "INSERT INTO sales_orders(code, subtotal, total, payment_method, created_at) "
                 "VALUES ('DH-000099', 1, 1, 'cash', '2026-12-15T12:00:00.000')");

    EXPECT_EQ(codes("2026-12-15", "2026-12-15"), (Rows{"DH-000004", "DH-000003", "DH-000002"}));
    EXPECT_EQ(codes("2026-12-14", "2026-12-16").size(), 5u);
    EXPECT_EQ(codes("2026-02-31", "2026-12-14"), (Rows{"DH-000001"}));  // bounds are compared as text
    EXPECT_EQ(codes("2026-12-16", "2026-12-31"), (Rows{"DH-000005"}));

    auto day = must(sales_history_list(db, {"2026-12-15", "2026-12-15", ""}));
    SaleOrderSummary const& three_lines = day.back();
    EXPECT_EQ(three_lines.id, 2);
    EXPECT_EQ(three_lines.customer_name, "Chị Đào");
    EXPECT_EQ(three_lines.total, 170000);
    EXPECT_EQ(three_lines.payment_method, "transfer");
    EXPECT_EQ(three_lines.status, "completed");
    EXPECT_EQ(three_lines.created_at, "2026-12-15T00:00:00.000");
    EXPECT_EQ(three_lines.item_count, 3);  // lines, not units
}

TEST_F(SalesHistoryTest, KeywordsMatchCodesAndNamesAsPlainText)
{
    sale_at("2026-12-15T08:00:00.000", "Chị Đào");
    sale_at("2026-12-15T09:00:00.000", "Anh Nam");
    sale_at("2026-12-15T10:00:00.000", "nam 100%_x");
    auto find = [&](std::string keyword) { return codes("2026-12-15", "2026-12-15", std::move(keyword)); };
    EXPECT_EQ(find("   ").size(), 3u);
    EXPECT_EQ(find("dh-000002"), (Rows{"DH-000002"}));
    EXPECT_EQ(find("NAM"), (Rows{"DH-000003", "DH-000002"}));
    EXPECT_EQ(find("Đào"), (Rows{"DH-000001"}));
    EXPECT_EQ(find("đào"), Rows{});  // lower() folds ASCII letters only
    EXPECT_EQ(find("Dao"), Rows{});  // and no accents
    EXPECT_EQ(find("%_"), (Rows{"DH-000003"}));
    EXPECT_EQ(find("_"), (Rows{"DH-000003"}));
}

TEST_F(SalesHistoryTest, AtMost500RowsTheNewest)
{
    sale_at("2026-12-15T08:00:00.000");
    // 599 more orders of the same day, each with one line, written directly.
    exec_sql(db,
        "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
        "INSERT INTO sales_orders(id, code, subtotal, total, payment_method, created_at) "
        "SELECT i, printf('DH-%06d', i), 4000, 4000, 'cash', printf('2026-12-15T08:%02d:00.000', i / 10) FROM n;"
        "INSERT INTO sales_order_items(sale_order_id, product_id, product_name, product_code, unit_name, quantity, unit_price, line_total) "
        "SELECT id, 1, 'Mì', 'MTHHG200-1', 'Gói', 1, 4000, 4000 FROM sales_orders WHERE id > 1");
    auto rows = must(sales_history_list(db, {"2026-12-15", "2026-12-15", ""}));
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.front().code, "DH-000600");
    EXPECT_EQ(rows[1].code, "DH-000599");  // 590 to 599 share their minute
    EXPECT_EQ(rows.back().code, "DH-000101");
}

TEST_F(SalesHistoryTest, DatesAreCheckedFirst)
{
    struct Case {
        SaleHistoryFilter filter;
        char const* message;
    };
    Case const cases[] = {
        {{"2026-12-1", "x", ""}, sales_messages::lookup_date_invalid},
        {{"2026-12-15", "2026/12/16", ""}, sales_messages::lookup_date_invalid},
        {{"2026-12-16", "2026-12-15", ""}, sales_messages::date_range_reversed},
    };
    for (auto const& c : cases) {
        auto result = sales_history_list(db, c.filter);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(c.message));
    }
}

class SalesProductsListTest : public SalesTest {};

TEST_F(SalesProductsListTest, ActiveProductsByNameWithTheirCover)
{
    exec_sql(db,
        "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) VALUES "
        "(1, 'a.jpg', 'a.jpg', 'image/jpeg', 0, 0), (1, 'b.jpg', 'b.jpg', 'image/jpeg', 1, 1),"
        "(5, 'c.jpg', 'c.jpg', 'image/jpeg', 1, 0), (5, 'd.jpg', 'd.jpg', 'image/jpeg', 0, 0),"
        "(7, 'e.jpg', 'e.jpg', 'image/jpeg', 1, 0), (7, 'f.jpg', 'f.jpg', 'image/jpeg', 0, 0), (7, 'g.jpg', 'g.jpg', 'image/jpeg', 0, 0),"
        "(6, 'h.jpg', 'h.jpg', 'image/jpeg', 0, 0), (6, 'i.jpg', 'i.jpg', 'image/jpeg', 2, 1)");
    auto products = listed<SaleProduct>(must(sales_products_list(db)));
    ASSERT_EQ(products.size(), 11u);  // the seed's stopped oil is not for sale
    for (auto const& p : products)
        EXPECT_NE(p.id, 4);
    auto by_id = [&](int64_t id) {
        for (auto const& p : products)
            if (p.id == id)
                return p;
        throw std::runtime_error("missing");
    };
    EXPECT_EQ(by_id(1).cover_image_id, std::optional<int64_t>(2));  // marked cover over position
    EXPECT_EQ(by_id(5).cover_image_id, std::optional<int64_t>(4));  // lowest position
    EXPECT_EQ(by_id(7).cover_image_id, std::optional<int64_t>(6));  // equal positions: the lower id
    EXPECT_EQ(by_id(6).cover_image_id, std::optional<int64_t>(9));  // the cover, seen last
    EXPECT_EQ(by_id(2).cover_image_id, std::nullopt);
    SaleProduct biscuits = by_id(3);
    EXPECT_EQ(biscuits.barcode, "");
    EXPECT_EQ(biscuits.stock, 0);
    EXPECT_EQ(biscuits.unit, "Hộp");
    EXPECT_EQ(biscuits.emoji, "🍪");
    EXPECT_EQ(biscuits.sale_price, 68000);
    EXPECT_EQ(biscuits.code, "BQBD-1");
    // NOCASE folds ASCII only: names are ordered byte-wise beyond it, then by id.
    EXPECT_EQ(products.front().name, "Bánh phủ ca cao hộp 12 cái");
    EXPECT_EQ(products.back().name, "Đường trắng tinh luyện");
}

TEST_F(SalesProductsListTest, OrderIsSqliteNocaseThenId)
{
    // Case in ASCII only, prefixes, marks, equal names: the list's order is
    // the one SQLite's NOCASE collation gives.
    for (char const* name : {"banh", "Banh", "BANH x", "bánh", "Bánh", "Ánh", "a", "A", "Ab", "aB", "Z", "_x", "[y", "Đá", "đá", "a",
                             // past the first eight bytes, where the names share a long start
                             "abcdefgh", "ABCDEFGH", "abcdefghi", "ABCDEFGH", "Sản phẩm thử 10", "SẢN PHẨM thử 9",
                             "sản phẩm thử 9", "Sản phẩm THỬ 1", "sản phẩm thử 1 ",
                             // eight bytes at a time: the bytes beside 'A' and 'Z', and lead bytes whose
                             // low seven bits are capitals ("Ĕ" is C4 94, "䀀" E4 80 80)
                             "@@@@@@@@@", "[[[[[[[[[", "````````a", "ZZZZZZZZZ", "zzzzzzzzz", "AAAAAAAAB", "aaaaaaaab",
                             "ĔĔĔĔĔ", "䀀䀀䀀"})
        exec_sql(db, std::string("INSERT INTO products(name, code, sale_price, unit_name) VALUES ('") + name + "', 'T-"
                + std::to_string(count_rows(db, "products") + 1) + "', 1000, 'Gói')");
    // A NUL byte ends NOCASE's byte comparison; the lengths then decide.
    for (char const* name : {"'a' || char(0) || 'c'", "'a' || char(0) || 'b'", "'A' || char(0)", "'a' || char(0) || 'bb'",
                             "'abcdefgh' || char(0) || 'x'", "'ABCDEFGH' || char(0) || 'a'", "'abcdefg' || char(0)",
                             "'abcdefghijk' || char(0) || 'z'", "'ABCDEFGHIJK' || char(0)"})
        exec_sql(db, std::string("INSERT INTO products(name, code, sale_price, unit_name) VALUES (") + name + ", 'T-"
                + std::to_string(count_rows(db, "products") + 1) + "', 1000, 'Gói')");
    std::vector<std::string> ids;
    for (auto const& p : listed<SaleProduct>(must(sales_products_list(db))))
        ids.push_back(std::to_string(p.id));
    std::vector<std::string> by_sqlite = dump_rows(db.database_path,
        "SELECT id FROM products WHERE status = 'active' ORDER BY name COLLATE NOCASE, id");
    EXPECT_EQ(ids, by_sqlite);
}
