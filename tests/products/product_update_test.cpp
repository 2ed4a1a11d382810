/*
 * Runs product_update on a catalogue with real rows and picture files. The tests store a product,
 * turn it into an input with unchanged, alter what matters and compare rows and files before and
 * after. The order they rely on is: check the input, refuse while a program update is under way,
 * write the new files, change the rows in a transaction, and remove dropped files only after the
 * commit. A refusal or failure along this path must leave the stored product and the set of files
 * as they were.
 */
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "products/product_images.h"
#include "products/product_record.h"
#include "support/catalogue_fixture.h"

#include <gtest/gtest.h>

#include <functional>

class ProductUpdateTest : public CatalogueTest {
protected:
    // A product with three pictures (the second the cover) and one conversion unit.
    Product make_product(std::string name = "Sữa tươi 1L")
    {
        CreateProductInput input = new_product(std::move(name));
        input.product.conversion_units = {{"Thùng", 12, 300000}};
        input.images = {jpeg_upload("a.jpg"), png_upload("b.png"), jpeg_upload("c.jpg")};
        input.cover_image_index = 1;
        return must(product_create(db, input));
    }
    // Has to be called before an update that drops the picture, since the name is found through
    // its row.
    std::string storage_name(int64_t image_id)
    {
        return query_text(db.database_path, "SELECT storage_name FROM product_images WHERE id = " + std::to_string(image_id));
    }
    // Gives one text per picture, "id|position|is_cover", in display order, so a single comparison
    // shows a change of ids, order or cover.
    std::vector<std::string> image_rows(int64_t product_id)
    {
        return dump_rows(db.database_path, "SELECT id, position, is_cover FROM product_images WHERE product_id = "
            + std::to_string(product_id) + " ORDER BY position");
    }
};

TEST_F(ProductUpdateTest, ChecksRunInOrderBeforeAnyFileIsWritten)
{
    Product product = make_product();
    auto files = picture_files();
    struct Case {
        char const* label;
        // A plain function pointer is enough here because none of the lambdas captures anything.
        void (*change)(UpdateProductInput&);
        char const* message;
    };
    // The first row breaks both id and name, and the id's message must win. With three kept
    // pictures and one new, the cover index may run from 0 to 3, so 4 is the first value refused.
    Case const cases[] = {
        {"id 0 before the fields", [](auto& in) { in.id = 0; in.product.name = ""; }, catalogue_messages::product_id_invalid},
        {"stock -1 still checked", [](auto& in) { in.product.stock = -1; }, catalogue_messages::stock_levels_invalid},
        {"kept id repeated", [](auto& in) { in.retained_image_ids = {in.retained_image_ids[0], in.retained_image_ids[0]}; }, catalogue_messages::retained_images_invalid},
        {"four kept and three new", [](auto& in) {
             // Four kept and three new make seven, one above the limit of six. The fourth id is
             // made up, yet the count is reported first.
             in.retained_image_ids.push_back(in.retained_image_ids[0] + 1000);
             in.new_images.assign(3, jpeg_upload());
         }, "Mỗi hàng hóa được lưu tối đa 6 ảnh."},
        {"cover beyond the combined list", [](auto& in) { in.new_images = {jpeg_upload()}; in.cover_image_index = 4; }, catalogue_messages::cover_image_invalid},
        {"new picture of another type", [](auto& in) { in.new_images = {{"x", "image/webp", png_bytes()}}; }, catalogue_messages::image_type_mismatch},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        UpdateProductInput input = unchanged(product);
        c.change(input);
        auto result = product_update(db, input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(c.message));
        // Compares the names in the folder with those from before, so a file written ahead of the
        // checks would show up.
        EXPECT_EQ(picture_files(), files);
    }
    EXPECT_EQ(must(load_product(db.database_path, product.id)).images.size(), 3u);
}

TEST_F(ProductUpdateTest, ReordersKeptPicturesAddsNewOnesAndMovesTheCover)
{
    Product product = make_product();
    int64_t a = product.images[0].id, b = product.images[1].id, c = product.images[2].id;
    std::string dropped_file = storage_name(b);
    std::string code = product.code;
    std::string created_at = query_text(db.database_path, "SELECT created_at FROM products WHERE id = " + std::to_string(product.id));
    // A date far in the past makes the new updated_at differ for certain, however quickly the
    // update follows the creation.
    exec_sql(db, "UPDATE products SET updated_at = '2000-01-01T00:00:00.000Z' WHERE id = " + std::to_string(product.id));

    UpdateProductInput input = unchanged(product);
    input.product.name = "Sữa tươi không đường 1L";
    input.product.stock = 999;  // never written by an update
    input.product.conversion_units = {{"Lốc", 4, 100000}, {"Thùng", 12, 290000}};
    // The order of this list becomes the new order of the pictures, and b, which is left out, is
    // dropped together with its file.
    input.retained_image_ids = {c, a};
    input.new_images = {png_upload("moi.png")};
    // The index counts through the kept pictures and then the new ones: c is 0, a is 1, the new
    // one is 2. The cover thus moves to a picture that has no id yet.
    input.cover_image_index = 2;  // the new one
    Product updated = must(product_update(db, input));

    EXPECT_EQ(updated.name, "Sữa tươi không đường 1L");
    EXPECT_EQ(updated.code, code);
    EXPECT_EQ(updated.stock, 25);
    ASSERT_EQ(updated.conversion_units.size(), 2u);
    EXPECT_EQ(updated.conversion_units[0].unit, "Lốc");
    ASSERT_EQ(updated.images.size(), 3u);
    EXPECT_EQ(updated.images[0].id, c);
    EXPECT_EQ(updated.images[1].id, a);
    EXPECT_EQ(updated.cover_image, 2u);
    int64_t added = updated.images[2].id;
    EXPECT_EQ(image_rows(product.id), (std::vector<std::string>{
        std::to_string(c) + "|0|0", std::to_string(a) + "|1|0", std::to_string(added) + "|2|1"}));
    EXPECT_FALSE(picture_files().contains(dropped_file));  // removed after the commit
    EXPECT_TRUE(picture_files().contains(storage_name(added)));
    EXPECT_EQ(query_text(db.database_path, "SELECT created_at FROM products WHERE id = " + std::to_string(product.id)), created_at);
    EXPECT_NE(query_text(db.database_path, "SELECT updated_at FROM products WHERE id = " + std::to_string(product.id)),
        "2000-01-01T00:00:00.000Z");
    // The returned product must match a fresh load, so the caller needs no second read after an
    // update.
    EXPECT_EQ(updated, must(load_product(db.database_path, product.id)));
}

TEST_F(ProductUpdateTest, KeepingNothingRemovesEveryPictureAndConversionUnit)
{
    Product product = make_product();
    auto files = picture_files();
    UpdateProductInput input = unchanged(product);
    input.retained_image_ids.clear();
    input.product.conversion_units.clear();
    // With no picture left there is nothing to point at: the index isn't refused, and the result
    // reports cover 0.
    input.cover_image_index = 9;  // ignored without pictures
    Product updated = must(product_update(db, input));
    EXPECT_TRUE(updated.images.empty());
    EXPECT_EQ(updated.cover_image, 0u);
    EXPECT_TRUE(updated.conversion_units.empty());
    EXPECT_EQ(picture_files().size(), files.size() - 3);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM product_images WHERE product_id = " + std::to_string(product.id)), 0);
}

TEST_F(ProductUpdateTest, RefusalsInsideTheTransactionChangeNothingAndRemoveTheNewFiles)
{
    Product product = make_product();
    Product other = make_product("Bánh quy");
    exec_sql(db, "UPDATE products SET barcode = '111' WHERE id = " + std::to_string(other.id));
    auto files = picture_files();
    auto rows = image_rows(product.id);
    auto other_rows = image_rows(other.id);
    struct Case {
        char const* label;
        // std::function is needed here, unlike the table above, because one row captures the other
        // product to get at its picture.
        std::function<void(UpdateProductInput&)> change;
        AppError error;
    };
    // These inputs pass the checks on the input alone and fail only against the stored rows. The
    // id -4 gets the same answer as another product's picture, not the message for a repeated id.
    Case const cases[] = {
        {"no such product", [](auto& in) { in.id = 999999; }, not_found(catalogue_messages::product_not_found)},
        {"unit not stored", [](auto& in) { in.product.unit = "Kiện"; }, validation(catalogue_messages::main_unit_missing)},
        {"another product's barcode", [](auto& in) { in.product.barcode = "111"; }, conflict(catalogue_messages::barcode_taken)},
        {"another product's picture", [&](auto& in) { in.retained_image_ids.push_back(other.images[0].id); }, validation(catalogue_messages::retained_image_foreign)},
        {"an id below 1", [](auto& in) { in.retained_image_ids.push_back(-4); }, validation(catalogue_messages::retained_image_foreign)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        UpdateProductInput input = unchanged(product);
        // A changed name would show in the final comparison if any part of the refused update
        // stayed in the database.
        input.product.name = "changed";
        // One new picture gives each row a file that has to be gone afterwards. With three kept,
        // one foreign and one new there are five pictures, below the limit of six, so the count
        // can't hide the ownership error.
        input.new_images = {jpeg_upload()};
        c.change(input);
        auto result = product_update(db, input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(picture_files(), files);
        EXPECT_EQ(image_rows(product.id), rows);
        EXPECT_EQ(image_rows(other.id), other_rows);
        EXPECT_EQ(must(load_product(db.database_path, product.id)), product);
    }
}

TEST_F(ProductUpdateTest, KeepsItsOwnBarcode)
{
    CreateProductInput input = new_product();
    input.product.barcode = "8930000000001";
    Product product = must(product_create(db, input));
    // The input repeats the stored barcode. The search for a duplicate must leave out the
    // product's own row, or every update of a product with a barcode would end in a conflict.
    UpdateProductInput update = unchanged(product);
    update.product.sale_price = 7000;
    EXPECT_EQ(must(product_update(db, update)).barcode, "8930000000001");
}

// Files first, rows second: the new picture's row fails after its file was
// written; the new file goes, the old pictures and their files stay.
TEST_F(ProductUpdateTest, FailureAfterFilesWereWrittenLeavesNoTrace)
{
    Product product = make_product();
    auto files = picture_files();
    // The trigger comes after make_product, which inserts picture rows itself. It stops only
    // inserts, so the other changes of the transaction may already have run and must be rolled
    // back; its text comes back as the error message.
    exec_sql(db, "CREATE TRIGGER fail_late BEFORE INSERT ON product_images BEGIN SELECT RAISE(ABORT, 'injected'); END");
    UpdateProductInput input = unchanged(product);
    input.retained_image_ids = {product.images[0].id};  // two would be dropped
    input.new_images = {jpeg_upload(), png_upload()};
    auto result = product_update(db, input);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal("injected"));
    EXPECT_EQ(picture_files(), files);
    // The whole product is compared, so the two pictures left out of the kept list must still have
    // their rows, order and cover.
    EXPECT_EQ(must(load_product(db.database_path, product.id)), product);
}

TEST_F(ProductUpdateTest, UpdateGuardComesAfterValidation)
{
    Product product = make_product();
    auto files = picture_files();
    // From here on both calls run with the guard set; only the state of the input differs.
    must(begin_update_preparation(db));
    // A wrong input gets its own message even now, so the user isn't told to wait and then refused
    // for another reason.
    UpdateProductInput invalid = unchanged(product);
    invalid.product.status = "Active";
    auto refused = product_update(db, invalid);
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error(), validation(catalogue_messages::product_status_invalid));

    UpdateProductInput valid = unchanged(product);
    // The new picture makes the last check meaningful: a guarded update must leave no file from
    // it.
    valid.new_images = {jpeg_upload()};
    auto guarded = product_update(db, valid);
    ASSERT_TRUE(guarded.is_error());
    EXPECT_EQ(guarded.error(), conflict(db_messages::update_in_progress));
    EXPECT_EQ(picture_files(), files);
}
