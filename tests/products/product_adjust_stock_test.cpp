/*
 * Runs product_adjust_stock and products_set_status against a real database and checks the answer
 * as well as the rows left behind. An adjustment must write the counted stock and a movement
 * together; a status change must reach all listed products or none. The refusal tests turn the
 * update guard on first: bad input must still get its own message, and only good input meets the
 * guard. Triggers that abort a write stand for a failing database.
 */
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "support/catalogue_fixture.h"

#include <gtest/gtest.h>

class ProductAdjustStockTest : public CatalogueTest {
protected:
    // Made anew for each test, so every test starts from stock 25 and no adjustments.
    Product product = must(product_create(db, new_product()));  // stock 25
    // The type filter leaves out the opening movement that product_create writes.
    std::vector<std::string> adjustments()
    {
        return dump_rows(db.database_path, "SELECT quantity_before, quantity_after, quantity_delta, reason FROM inventory_movements "
            "WHERE movement_type = 'adjustment' AND product_id = " + std::to_string(product.id) + " ORDER BY id");
    }
};

TEST_F(ProductAdjustStockTest, WritesTheCountedStockAndItsMovement)
{
    Product lower = must(product_adjust_stock(db, {product.id, 7, "  Kiểm kho cuối tháng "}));
    EXPECT_EQ(lower.stock, 7);
    EXPECT_EQ(lower.id, product.id);
    must(product_adjust_stock(db, {product.id, 10, "Đếm lại"}));
    must(product_adjust_stock(db, {product.id, 10, "abc"}));  // same count: a movement of 0
    // Each row is before, after and difference, then the reason with its outer blanks gone. Each
    // count starts from the one before it: 25 to 7 is -18, 7 to 10 is 3.
    EXPECT_EQ(adjustments(), (std::vector<std::string>{
        "25|7|-18|'Kiểm kho cuối tháng'", "7|10|3|'Đếm lại'", "10|10|0|'abc'"}));
    // The stock always equals the sum of the product's movements.
    EXPECT_EQ(query_int(db, "SELECT SUM(quantity_delta) FROM inventory_movements WHERE product_id = " + std::to_string(product.id)), 10);
}

TEST_F(ProductAdjustStockTest, ChecksInputInOrderBeforeTheGuard)
{
    must(begin_update_preparation(db));
    struct Case {
        char const* label;
        StockAdjustmentInput input;
        char const* message;
    };
    // Id 0 comes with a reason that is also too short, which shows that the numbers are checked
    // first. "Ổn" is two characters but four bytes, so a check that counted bytes would accept it.
    // The last literal is split because \x02b would be read as a single escape.
    Case const cases[] = {
        {"id 0", {0, 5, "x"}, catalogue_messages::actual_stock_invalid},
        {"count -1", {1, -1, "Kiểm kho"}, catalogue_messages::actual_stock_invalid},
        {"count above 10^9", {1, 1'000'000'001, "Kiểm kho"}, catalogue_messages::actual_stock_invalid},
        {"two letters", {1, 5, "ab"}, catalogue_messages::adjustment_reason_too_short},
        {"two letters with marks, in blanks", {1, 5, "  Ổn \t"}, catalogue_messages::adjustment_reason_too_short},
        {"controls do not count", {1, 5, "a\x01\x02" "b"}, catalogue_messages::adjustment_reason_too_short},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = product_adjust_stock(db, c.input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(c.message));
    }
    // The highest count allowed and a good reason pass the checks, so this one reaches the guard.
    auto guarded = product_adjust_stock(db, {product.id, 1'000'000'000, "Ổn định"});
    ASSERT_TRUE(guarded.is_error());
    EXPECT_EQ(guarded.error(), conflict(db_messages::update_in_progress));
    EXPECT_TRUE(adjustments().empty());
}

TEST_F(ProductAdjustStockTest, BoundariesMissingProductsAndLongReasons)
{
    // Both ends of the range are accepted, and "Hết" has three characters, the shortest reason
    // that passes.
    EXPECT_EQ(must(product_adjust_stock(db, {product.id, 0, "Hết"})).stock, 0);
    EXPECT_EQ(must(product_adjust_stock(db, {product.id, 1'000'000'000, "Đầy"})).stock, 1'000'000'000);
    auto missing = product_adjust_stock(db, {999999, 1, "Kiểm kho"});
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error(), not_found(catalogue_messages::product_not_found));

    // A long reason is cut to 500 characters, not refused.
    must(product_adjust_stock(db, {product.id, 3, std::string(600, 'r')}));
    EXPECT_EQ(query_int(db, "SELECT length(reason) FROM inventory_movements ORDER BY id DESC LIMIT 1"), 500);

    // A product no longer sold can still be counted, and counting does not put it back on sale.
    exec_sql(db, "UPDATE products SET status = 'inactive' WHERE id = " + std::to_string(product.id));
    EXPECT_EQ(must(product_adjust_stock(db, {product.id, 4, "Hàng ngừng bán"})).status, "inactive");
}

TEST_F(ProductAdjustStockTest, AMovementThatFailsLeavesTheStockUnchanged)
{
    // The stock and its movement must stand or fall together, otherwise the sum of the movements
    // would no longer match the stock.
    exec_sql(db, "CREATE TRIGGER fail_movement BEFORE INSERT ON inventory_movements BEGIN SELECT RAISE(ABORT, 'injected'); END");
    auto result = product_adjust_stock(db, {product.id, 3, "Kiểm kho"});
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal("injected"));
    EXPECT_EQ(query_int(db, "SELECT stock FROM products WHERE id = " + std::to_string(product.id)), 25);
}

class ProductsSetStatusTest : public CatalogueTest {
protected:
    std::string status_of(int64_t id) { return query_text(db.database_path, "SELECT status FROM products WHERE id = " + std::to_string(id)); }
};

TEST_F(ProductsSetStatusTest, StopsAndResumesSellingTheListedProducts)
{
    // Marks all rows, so that those written later can be counted by their changed time.
    exec_sql(db, "UPDATE products SET updated_at = 'old'");
    // The repeated 3 counts once, and ids below 1 are dropped without an error because a usable id
    // remains.
    must(products_set_status(db, {{3, 3, 0, -2}, "inactive"}));
    EXPECT_EQ(status_of(3), "inactive");
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM products WHERE updated_at <> 'old'"), 1);

    must(products_set_status(db, {{3, 5, 123456}, "active"}));  // an unknown id changes nothing
    EXPECT_EQ(status_of(3), "active");
    EXPECT_EQ(status_of(5), "active");
    // Product 3 was already counted; 5 is added because its row is written again even though its
    // status stays the same.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM products WHERE updated_at <> 'old'"), 2);  // 5 was already active
}

TEST_F(ProductsSetStatusTest, RefusesBadListsAndStatusesBeforeTheGuard)
{
    must(begin_update_preparation(db));
    struct Case {
        char const* label;
        ProductStatusInput input;
        char const* message;
    };
    // The limit of 500 applies to the list as sent, before repeats are merged. A list with nothing
    // left after dropping ids below 1 counts as empty, and the status must match exactly, in case
    // and blanks.
    Case const cases[] = {
        {"empty list", {{}, "inactive"}, catalogue_messages::product_list_invalid},
        {"501 ids, all the same", {std::vector<int64_t>(501, 3), "inactive"}, catalogue_messages::product_list_invalid},
        {"capital letter", {{3}, "Inactive"}, catalogue_messages::product_status_invalid},
        {"blank before", {{3}, " active"}, catalogue_messages::product_status_invalid},
        {"only ids below 1", {{0, -1}, "active"}, catalogue_messages::product_list_invalid},
        {"bad list wins over bad status", {{}, "x"}, catalogue_messages::product_list_invalid},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = products_set_status(db, c.input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(c.message));
    }
    // Exactly 500 entries pass the check and get as far as the guard.
    auto guarded = products_set_status(db, {std::vector<int64_t>(500, 3), "inactive"});
    ASSERT_TRUE(guarded.is_error());
    EXPECT_EQ(guarded.error(), conflict(db_messages::update_in_progress));
    EXPECT_EQ(status_of(3), "active");
}

TEST_F(ProductsSetStatusTest, AllOrNothing)
{
    // Only product 5 fails. Rows written before it in the same call must go back to active.
    exec_sql(db, "CREATE TRIGGER fail_on_five BEFORE UPDATE OF status ON products WHEN NEW.id = 5 "
                 "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    auto result = products_set_status(db, {{2, 3, 5, 7}, "inactive"});
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM products WHERE id IN (2, 3, 5, 7) AND status = 'inactive'"), 0);
}
