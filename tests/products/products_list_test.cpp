/*
 * Checks how the catalogue is read back: the products list as a whole, the single read by id, and
 * the failure of a list when a stored row is malformed. The tests write rows through
 * product_create or straight SQL, run products_list, and turn its JSON reply into Product records
 * with listed<Product>. Sales and Purchases have product lists of their own, and the last test
 * puts the same damaged rows through all three. That test opens a new database for each case,
 * while the others work on the fixture's db.
 */
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "products/product_record.h"
#include "purchases/purchase_commands.h"
#include "sales/sales_commands.h"
#include "support/catalogue_fixture.h"

#include "support/list_reply.h"

#include <gtest/gtest.h>

class ProductsListTest : public CatalogueTest {};

TEST_F(ProductsListTest, EmptyCatalogueGivesAnEmptyList)
{
    // The fixture's catalogue starts with seed products, so the tables have to be emptied before
    // an empty list can be seen.
    exec_sql(db, "DELETE FROM inventory_movements; DELETE FROM products");
    EXPECT_TRUE(listed<Product>(must(products_list(db))).empty());
}

TEST_F(ProductsListTest, NewestFirstWithUnitsAndPicturesInOrder)
{
    // Pictures are written as rows here: position order, then id, and the
    // cover is an index in that order, not an id.
    Product product = must(product_create(db, new_product("Zeta")));
    std::string id = std::to_string(product.id);
    // Neither insertion order (50, 40, 45, 30) nor id order (30, 40, 45, 50) is the expected one.
    // Sorting by position puts 40 first and 50 last, and 30 goes before 45 because both stand at
    // position 1. The units are also inserted in reverse, 1 before 0.
    exec_sql(db, "INSERT INTO product_images(id, product_id, storage_name, original_name, mime_type, position, is_cover) VALUES "
                 "(50, " + id + ", 'a', 'a', 'image/png', 2, 1), "
                 "(40, " + id + ", 'b', 'b', 'image/jpeg', 0, 0), "
                 "(45, " + id + ", 'c', 'c', 'image/webp', 1, 0), "
                 "(30, " + id + ", 'd', 'd', 'image/png', 1, 0);"
                 "INSERT INTO product_conversion_units VALUES (" + id + ", 1, 'Thùng', 24, 100000), (" + id + ", 0, 'Lốc', 6, 30000)");
    // Alpha is created last, so newest first puts it at index 0 and Zeta at index 1. Sorting by
    // name would also put it before Zeta, so the order proper is checked by the id loop.
    must(product_create(db, new_product("Alpha")));

    std::vector<Product> list = listed<Product>(must(products_list(db)));
    // Four pictures and two units on one product must not repeat it in the list: one entry for
    // each products row.
    ASSERT_EQ(static_cast<int64_t>(list.size()), count_rows(db, "products"));
    // Strictly falling ids show both newest first and that no product appears twice.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GT(list[i - 1].id, list[i].id);
    EXPECT_EQ(list[0].name, "Alpha");
    // From here to the end of the test this name hides the listed<> helper.
    Product const& listed = list[1];
    ASSERT_EQ(listed.id, product.id);
    std::vector<int64_t> ids;
    for (auto const& image : listed.images)
        ids.push_back(image.id);
    EXPECT_EQ(ids, (std::vector<int64_t>{40, 30, 45, 50}));
    // Picture 50 is the marked cover and stands last of 40, 30, 45, 50, hence index 3.
    EXPECT_EQ(listed.cover_image, 3u);
    ASSERT_EQ(listed.conversion_units.size(), 2u);
    EXPECT_EQ(listed.conversion_units[0].unit, "Lốc");
    EXPECT_EQ(listed.conversion_units[1].unit, "Thùng");
    // The list and the single read agree on every product.
    for (auto const& each : list)
        EXPECT_EQ(each, must(load_product(db.database_path, each.id)));
}

TEST_F(ProductsListTest, SeedProductsReadAsRecords)
{
    std::vector<Product> list = listed<Product>(must(products_list(db)));
    ASSERT_FALSE(list.empty());
    // These two facts need to hold for at least one seed product, so they are gathered over the
    // loop and checked after it.
    bool some_without_barcode = false, some_with_units = false;
    for (auto const& product : list) {
        some_without_barcode = some_without_barcode || product.barcode.empty();
        some_with_units = some_with_units || !product.conversion_units.empty();
        EXPECT_TRUE(product.images.empty());
        // Without pictures the cover index is 0 as well, so 0 alone does not tell that a cover
        // exists.
        EXPECT_EQ(product.cover_image, 0u);
    }
    EXPECT_TRUE(some_without_barcode);  // NULL barcode reads as ""
    EXPECT_TRUE(some_with_units);       // copied from the legacy columns
}

TEST_F(ProductsListTest, LoadProductOfAMissingIdIsNotFound)
{
    auto result = load_product(db.database_path, 987654);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), not_found(catalogue_messages::product_not_found));
}

// A row that cannot be read fails the whole list with the getter's own
// message, at the first bad column in column order: a file edited outside
// the program may hold any type, and text that is not UTF-8.
template<auto list>
Result<JsonText> list_text(Database const& db)
{
    // Taking the command as a template argument gives each list the same plain function type,
    // whatever its reply type, as long as that has a json member. An error leaves through TRY
    // before any text is built.
    return JsonText{TRY(list(db)).json};
}

TEST_F(ProductsListTest, AnUnreadableRowFailsEachListAtItsFirstBadColumn)
{
    using List = Result<JsonText> (*)(Database const&);
    struct Case {
        char const* label;
        char const* sql;
        List list;
        // The index is the column's place in that list's own query: the same emoji is 10 for
        // products, 7 for Sales and 8 for Purchases. Adding or moving a column in one of these
        // queries changes the message expected here. Where name and emoji are both bad, name at
        // index 1 is reported, not emoji at 10.
        char const* message;
    } const cases[] = {
        {"a blob emoji", "UPDATE products SET emoji = X'00' WHERE id = 2", list_text<products_list>,
         "Invalid column type Blob at index: 10, name: emoji"},
        {"a blob emoji, Sales", "UPDATE products SET emoji = X'00' WHERE id = 2", list_text<sales_products_list>,
         "Invalid column type Blob at index: 7, name: emoji"},
        {"a blob emoji, Purchases", "UPDATE products SET emoji = X'00' WHERE id = 2", list_text<purchase_products_list>,
         "Invalid column type Blob at index: 8, name: emoji"},
        {"a name not UTF-8 before a bad emoji", "UPDATE products SET name = CAST(X'41C328' AS TEXT), emoji = X'00' WHERE id = 3",
         list_text<products_list>, "Invalid UTF-8 text at index: 1, name: name"},
        {"a name not UTF-8, Sales", "UPDATE products SET name = CAST(X'41C328' AS TEXT) WHERE id = 3", list_text<sales_products_list>,
         "Invalid UTF-8 text at index: 1, name: name"},
        {"a name not UTF-8, Purchases", "UPDATE products SET name = CAST(X'41ED' AS TEXT) WHERE id = 4", list_text<purchase_products_list>,
         "Invalid UTF-8 text at index: 1, name: name"},
        {"a real stock", "UPDATE products SET stock = 2.5 WHERE id = 5", list_text<products_list>,
         "Invalid column type Real at index: 6, name: stock"},
        {"a real stock, Sales", "UPDATE products SET stock = 2.5 WHERE id = 5", list_text<sales_products_list>,
         "Invalid column type Real at index: 5, name: stock"},
        {"a real stock, Purchases", "UPDATE products SET stock = 2.5 WHERE id = 5", list_text<purchase_products_list>,
         "Invalid column type Real at index: 5, name: stock"},
        {"a conversion unit not UTF-8", "UPDATE product_conversion_units SET unit_name = CAST(X'C0AF' AS TEXT)", list_text<products_list>,
         "Invalid UTF-8 text at index: 1, name: unit_name"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case damages rows for good, so it gets its own folder and database; otherwise an
        // earlier bad column could answer for a later case. The folder is declared first and so
        // outlives the Database opened in it.
        TempDataFolder folder;
        Database fresh = must(init_database(folder.path()));
        exec_sql(fresh, c.sql);
        auto result = c.list(fresh);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), internal(c.message));
    }
}
