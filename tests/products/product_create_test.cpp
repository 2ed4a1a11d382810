/*
 * Checks product_create from the typed fields to the rows and picture files it leaves. The call
 * validates the fields, then the pictures, then meets the update guard; after that it writes files
 * and rows, and reads its answer before COMMIT. The tests make it fail at each of these stages. A
 * fixture counts rows and lists files before the test body runs, and one helper compares them
 * after a refusal, because a database rollback alone does not remove files.
 */
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "products/product_images.h"
#include "support/catalogue_fixture.h"

#include <gtest/gtest.h>

class ProductCreateTest : public CatalogueTest {
protected:
    // Checks the error and that the three tables and the picture folder are as they were at the
    // start. It fits only tests in which no product was created earlier. A failed ASSERT leaves
    // this helper, not the calling test.
    void expect_nothing_left(Result<Product> const& result, AppError const& expected)
    {
        ASSERT_TRUE(result.is_error());
        // For an internal error only the kind is compared, as its text may come from the database;
        // callers can therefore pass internal("").
        if (expected.kind == ErrorKind::Internal)
            EXPECT_EQ(result.error().kind, ErrorKind::Internal) << result.error().message;
        else
            EXPECT_EQ(result.error(), expected);
        EXPECT_EQ(count_rows(db, "products"), products_before);
        EXPECT_EQ(count_rows(db, "product_images"), images_before);
        EXPECT_EQ(count_rows(db, "inventory_movements"), movements_before);
        // Compares the names, not just their number, so a file swapped for another is noticed too.
        EXPECT_EQ(picture_files(), files_before);
    }
    // These four are filled while the fixture is built, before a test adds its triggers or changes
    // rows.
    int64_t products_before = count_rows(db, "products");
    int64_t images_before = count_rows(db, "product_images");
    int64_t movements_before = count_rows(db, "inventory_movements");
    std::set<std::string> files_before = picture_files();
};

TEST_F(ProductCreateTest, StoresTheProductItsUnitsPicturesAndOpeningMovement)
{
    CreateProductInput input = new_product("  Nước suối 500ml ");
    input.product.barcode = " 8930000000001 ";
    input.product.conversion_units = {{"Thùng", 24, 140000}, {"Lốc", 6, 35000}};
    // The first name is a full path with backslashes; only its last part may be stored.
    input.images = {jpeg_upload("C:\\ảnh\\mặt trước.jpg"), png_upload("sau.png")};
    input.cover_image_index = 1;

    Product created = must(product_create(db, input));
    EXPECT_EQ(created.name, "Nước suối 500ml");
    // The code takes the first letter of each word without its marks and keeps digits whole: Nước,
    // suối, 500ml give N, S, 500M. Then comes a number.
    EXPECT_EQ(created.code, "NS500M-1");
    EXPECT_EQ(created.barcode, "8930000000001");
    EXPECT_EQ(created.stock, 25);
    EXPECT_EQ(created.unit, "Chai");
    EXPECT_EQ(created.status, "active");
    EXPECT_EQ(created.emoji, "📦");
    ASSERT_EQ(created.conversion_units.size(), 2u);
    EXPECT_EQ(created.conversion_units[1].unit, "Lốc");
    EXPECT_EQ(created.conversion_units[1].factor, 6);
    EXPECT_EQ(created.conversion_units[1].sale_price, 35000);
    ASSERT_EQ(created.images.size(), 2u);
    EXPECT_EQ(created.images[0].mime_type, "image/jpeg");
    EXPECT_EQ(created.images[1].mime_type, "image/png");
    EXPECT_EQ(created.cover_image, 1u);

    std::string const id = std::to_string(created.id);
    // Position follows the order of upload, and exactly the picture at cover_image_index is marked
    // as cover.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT position, is_cover, original_name, mime_type FROM product_images "
                                          "WHERE product_id = " + id + " ORDER BY position"),
        (std::vector<std::string>{"0|0|'mặt trước.jpg'|'image/jpeg'", "1|1|'sau.png'|'image/png'"}));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT movement_type, quantity_before, quantity_after, quantity_delta, reason "
                                          "FROM inventory_movements WHERE product_id = " + id),
        (std::vector<std::string>{"'initial'|0|25|25|'Tồn kho ban đầu'"}));
    // These two columns stay NULL even with two conversion units given; the units come back
    // through the answer's list.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT conversion_unit, conversion_factor FROM products WHERE id = " + id),
        (std::vector<std::string>{"NULL|NULL"}));
    // Two new files, and each row's storage_name must be one of them, so rows and files match in
    // both directions.
    EXPECT_EQ(picture_files().size(), files_before.size() + 2);
    for (auto const& image : created.images) {
        std::string name = query_text(db.database_path, "SELECT storage_name FROM product_images WHERE id = " + std::to_string(image.id));
        EXPECT_TRUE(picture_files().contains(name));
    }
}

// Two products without a barcode must be able to exist side by side, which NULL allows even where
// barcodes have to be unique.
TEST_F(ProductCreateTest, ZeroStockStillGetsItsOpeningMovementAndNoBarcodeIsNull)
{
    CreateProductInput input = new_product();
    input.product.stock = 0;
    input.cover_image_index = 5;  // ignored without pictures
    Product first = must(product_create(db, input));
    Product second = must(product_create(db, input));
    EXPECT_EQ(first.code, "NS500M-1");
    EXPECT_EQ(second.code, "NS500M-2");
    EXPECT_EQ(first.barcode, "");
    EXPECT_EQ(first.cover_image, 0u);
    // The join drops a product that has no movement, so two rows prove that each got its opening
    // one, even at 0.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT barcode, quantity_before, quantity_after, quantity_delta FROM products "
                                          "JOIN inventory_movements ON product_id = products.id WHERE products.id IN ("
                                          + std::to_string(first.id) + ", " + std::to_string(second.id) + ")"),
        (std::vector<std::string>{"NULL|0|0|0", "NULL|0|0|0"}));
}

TEST_F(ProductCreateTest, CodeTakesTheLowestFreeNumber)
{
    // Leaves a gap at 2: the first new product fills it, and the next has to go past 3 to 4.
    exec_sql(db, "INSERT INTO products(name, code, sale_price, unit_name) VALUES ('x', 'BM2T-1', 1, 'Chai'), ('y', 'BM2T-3', 1, 'Chai')");
    EXPECT_EQ(must(product_create(db, new_product("Bánh mì 2 trứng"))).code, "BM2T-2");
    // The other spelling and the small first letter still give BM2T, so both names share one
    // series of numbers.
    EXPECT_EQ(must(product_create(db, new_product("bánh mỳ 2 trứng"))).code, "BM2T-4");
    // A name with no letter or digit falls back to HH.
    EXPECT_EQ(must(product_create(db, new_product("!!!"))).code, "HH-1");
}

TEST_F(ProductCreateTest, ChecksRunInOrderBeforeAnyFileIsWritten)
{
    // Two faults at once, seven pictures and a price of 0, show which is reported first. With the
    // price mended, the same input gets the picture message.
    CreateProductInput seven = new_product();
    seven.images.assign(7, jpeg_upload());
    seven.product.sale_price = 0;
    expect_nothing_left(product_create(db, seven), validation(catalogue_messages::sale_price_invalid));  // fields first

    seven.product.sale_price = 6000;
    expect_nothing_left(product_create(db, seven), validation("Mỗi hàng hóa được lưu tối đa 6 ảnh."));

    CreateProductInput three = new_product();
    three.images.assign(3, jpeg_upload());
    // The index starts at 0, so three pictures allow 0 to 2, and 3 is the first one refused.
    three.cover_image_index = 3;
    expect_nothing_left(product_create(db, three), validation(catalogue_messages::cover_image_invalid));

    CreateProductInput mismatched = new_product();
    // The first picture is fine; the second holds PNG bytes declared as JPEG. One bad picture
    // refuses the whole product.
    mismatched.images = {jpeg_upload(), {"b.png", "image/jpeg", png_bytes()}};
    expect_nothing_left(product_create(db, mismatched), validation(catalogue_messages::image_type_mismatch));
}

// These faults show only when the input is compared with stored rows. The input carries two
// pictures so that a file left behind would be noticed.
TEST_F(ProductCreateTest, RefusalsInsideTheTransactionLeaveNeitherRowsNorFiles)
{
    exec_sql(db, "UPDATE products SET barcode = '8930000000009' WHERE id = 1");
    struct Case {
        char const* label;
        void (*change)(CreateProductInput&);
        AppError error;
    };
    // The unit must match a stored one exactly, so "chai" does not find "Chai". A taken barcode is
    // a conflict, not a validation error, which is why each case holds the whole error.
    Case const cases[] = {
        {"unit not stored", [](auto& in) { in.product.unit = "Kiện"; }, validation(catalogue_messages::main_unit_missing)},
        {"unit in another case", [](auto& in) { in.product.unit = "chai"; }, validation(catalogue_messages::main_unit_missing)},
        {"barcode of another product", [](auto& in) { in.product.barcode = "8930000000009"; }, conflict(catalogue_messages::barcode_taken)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        CreateProductInput input = new_product();
        input.images = {jpeg_upload(), png_upload()};
        c.change(input);
        expect_nothing_left(product_create(db, input), c.error);
    }
}

TEST_F(ProductCreateTest, UpdateGuardComesAfterValidationAndWritesNothing)
{
    // With the guard on, the empty name must still be reported as such; only the valid input may
    // be told about the update.
    must(begin_update_preparation(db));
    CreateProductInput invalid = new_product();
    invalid.product.name = "";
    expect_nothing_left(product_create(db, invalid), validation(catalogue_messages::product_name_required));

    CreateProductInput valid = new_product();
    valid.images = {jpeg_upload()};
    expect_nothing_left(product_create(db, valid), conflict(db_messages::update_in_progress));
}

// Files first, rows second: a trigger placed by the test makes the picture
// rows' INSERT fail after the files are on the disk.
TEST_F(ProductCreateTest, FailureAfterFilesWereWrittenLeavesNoTrace)
{
    exec_sql(db, "CREATE TRIGGER fail_late BEFORE INSERT ON product_images BEGIN SELECT RAISE(ABORT, 'injected'); END");
    CreateProductInput input = new_product();
    input.images = {jpeg_upload(), png_upload()};
    auto result = product_create(db, input);
    expect_nothing_left(result, internal("injected"));
    // The helper compares only the kind of an internal error, so the text is checked here: it
    // shows that the trigger caused the failure and not something earlier.
    EXPECT_EQ(result.error().message, "injected");
}

TEST_F(ProductCreateTest, FailureAtCommitIsReportedAndLeavesNoTrace)
{
    // A deferred foreign key breaks only at COMMIT: the answer built before
    // it must not be sent, and the files must go.
    exec_sql(db, "CREATE TABLE late_check(product_id INTEGER REFERENCES products(id) DEFERRABLE INITIALLY DEFERRED);"
                 "CREATE TRIGGER fail_at_commit AFTER INSERT ON product_images "
                 "BEGIN INSERT INTO late_check VALUES (-1); END");
    CreateProductInput input = new_product();
    input.images = {jpeg_upload()};
    expect_nothing_left(product_create(db, input), internal(""));
}

// The answer is read on the writing connection before COMMIT: when it cannot
// be read, nothing is stored, so a failure answer never hides a stored
// product (a retry would otherwise create a second one).
TEST_F(ProductCreateTest, AnAnswerThatCannotBeReadStoresNothing)
{
    // Puts a blob where the answer expects text, so the INSERT succeeds and only reading the
    // product back fails.
    exec_sql(db, "CREATE TRIGGER spoil_row AFTER INSERT ON products BEGIN UPDATE products SET emoji = X'00' WHERE id = NEW.id; END");
    CreateProductInput input = new_product();
    input.images = {jpeg_upload()};
    expect_nothing_left(product_create(db, input), internal(""));
}
