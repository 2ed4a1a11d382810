/*
 * Exercises product_image_read, which goes from a picture's id to its row, and from the name
 * stored there to the bytes of the file. The fixture creates one product with one PNG through the
 * normal command. Further rows are added by plain SQL, so that their stored names can take forms
 * that must be refused. The error tests compare the kind of failure as well as its message.
 */
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "products/product_images.h"
#include "support/catalogue_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

class ProductImageReadTest : public CatalogueTest {
protected:
    // The base class is complete before this initialiser runs, so db can be used here.
    // with_picture is static and needs nothing from the object still being built.
    Product product = must(product_create(db, with_picture()));
    static CreateProductInput with_picture()
    {
        CreateProductInput input = new_product();
        input.images = {png_upload("a.png", 300)};
        return input;
    }
    // Adds only a row, no file. The name goes between SQL quotes unchanged, so it must hold no
    // single quote.
    int64_t add_row(std::string const& storage_name)
    {
        exec_sql(db, "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position) VALUES ("
            + std::to_string(product.id) + ", '" + storage_name + "', 'x', 'image/jpeg', 5)");
        return query_int(db, "SELECT MAX(id) FROM product_images");
    }
};

TEST_F(ProductImageReadTest, AnswersTheStoredBytesAndType)
{
    ProductImageData data = must(product_image_read(db, product.images[0].id));
    EXPECT_EQ(data.mime_type, "image/png");
    EXPECT_EQ(data.bytes, png_bytes(300));
}

TEST_F(ProductImageReadTest, RefusesBadIdsMissingRowsAndForeignNames)
{
    // From the images folder, "../../secret.jpg" leads to this existing file, so the refusal must
    // come from the name and not from a failed open.
    std::filesystem::path data_dir = db.product_images_dir.parent_path().parent_path();
    std::ofstream(data_dir / "secret.jpg") << "x";
    struct Case {
        char const* label;
        int64_t image_id;
        AppError error;
    };
    // Ids below 1 are a validation error, an unused id is not found, and a bad stored name is
    // internal, since the caller didn't supply it. The add_row calls run while the table is built.
    Case const cases[] = {
        {"id 0", 0, validation(catalogue_messages::image_id_invalid)},
        {"id -1", -1, validation(catalogue_messages::image_id_invalid)},
        {"no row", 999999, not_found(catalogue_messages::image_not_found)},
        {"parent step", add_row("../../secret.jpg"), internal(catalogue_messages::image_storage_name_invalid)},
        {"dot dot", add_row(".."), internal(catalogue_messages::image_storage_name_invalid)},
        {"dot", add_row("."), internal(catalogue_messages::image_storage_name_invalid)},
        {"backslash", add_row("a\\b.jpg"), internal(catalogue_messages::image_storage_name_invalid)},
        {"not ours", add_row("secret.jpg"), internal(catalogue_messages::image_storage_name_invalid)},
        {"non-ASCII", add_row("ảnh.jpg"), internal(catalogue_messages::image_storage_name_invalid)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = product_image_read(db, c.image_id);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), c.error);
    }
}

TEST_F(ProductImageReadTest, AFileReplacedByOneAboveTheLimitIsRefused)
{
    std::string name = query_text(db.database_path, "SELECT storage_name FROM product_images WHERE id = " + std::to_string(product.images[0].id));
    {
        // The stream closes at the end of this block, so the whole oversized content is written
        // before the read.
        std::ofstream out(db.product_images_dir / name, std::ios::binary | std::ios::trunc);
        std::string bytes(limits::image_file_max_bytes + 1, 'x');
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    auto result = product_image_read(db, product.images[0].id);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal(catalogue_messages::image_file_too_large));

    // Now the row is there but its file is gone, which is an internal error and not the "not
    // found" of a missing row.
    std::filesystem::remove(db.product_images_dir / name);
    auto missing = product_image_read(db, product.images[0].id);
    ASSERT_TRUE(missing.is_error());
    EXPECT_TRUE(missing.error().message.starts_with(std::string(catalogue_messages::image_metadata_unreadable) + ": "));
}
