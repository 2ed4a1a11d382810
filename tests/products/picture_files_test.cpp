// What product_image_read does with a file it did not write in place of a
// picture: a pipe, a link to elsewhere, a folder, a huge sparse file, and a
// small picture whose header says it decodes to gigabytes.
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "support/catalogue_fixture.h"
#include "support/fifo_unblocker.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A PNG's signature and IHDR chunk of the given size (CRC not checked by the reader), then zeros.
std::vector<uint8_t> png_header(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(uint8_t(v >> shift));
    b.insert(b.end(), {8, 0, 0, 0, 0, 0, 0, 0, 0});
    b.resize(64, 0);
    return b;
}

}

class PictureFilesTest : public CatalogueTest {
protected:
    Product product = must(product_create(db, with_picture()));
    static CreateProductInput with_picture()
    {
        CreateProductInput input = new_product();
        input.images = {png_upload("a.png", 300)};
        return input;
    }
    int64_t image_id() const { return product.images[0].id; }
    fs::path stored_file() const
    {
        return db.product_images_dir
            / query_text(db.database_path, "SELECT storage_name FROM product_images WHERE id = " + std::to_string(image_id()));
    }
};

TEST_F(PictureFilesTest, OnlyARegularFileOfItsOwnIsRead)
{
    fs::path const outside = folder.path() / "outside.png";
    std::ofstream(outside) << "the shop's other file";
    fs::path const picture = stored_file();

    // A pipe: the open never waits for a writer.
    {
        FifoUnblocker pipe(picture);
        auto read = product_image_read(db, image_id());
        if (!read.is_error())
            ADD_FAILURE() << "a pipe was read as a picture of " << read.value().bytes.size() << " bytes";
        else
            EXPECT_NE(read.error().message.find("không phải là tệp thông thường"), std::string::npos) << read.error().message;
    }
    struct Case {
        char const* label;
        void (*plant)(fs::path const& picture, fs::path const& outside);
        char const* said;
    };
    Case const cases[] = {
        {"a link to a file elsewhere", [](fs::path const& p, fs::path const& o) { fs::create_symlink(o, p); },
         "liên kết tới nơi khác"},
        {"a folder", [](fs::path const& p, fs::path const&) { fs::create_directory(p); }, "không phải là tệp thông thường"},
        {"a sparse file of 2 GB", [](fs::path const& p, fs::path const&) {
             std::ofstream(p) << "x";
             fs::resize_file(p, uint64_t{2} << 30);
         }, catalogue_messages::image_file_too_large},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(picture);
        c.plant(picture, outside);
        auto read = product_image_read(db, image_id());
        if (!read.is_error()) {
            ADD_FAILURE() << "served " << read.value().bytes.size() << " bytes";
            continue;
        }
        EXPECT_EQ(read.error().kind, ErrorKind::Internal);
        EXPECT_NE(read.error().message.find(c.said), std::string::npos) << read.error().message;
    }
    fs::remove_all(picture);
}

// Stored before the limit: not served, so the page shows the emoji.
TEST_F(PictureFilesTest, AStoredPictureAboveThePixelLimitIsNotServed)
{
    fs::path const picture = stored_file();
    fs::remove(picture);
    std::vector<uint8_t> const header = png_header(20000, 20000);
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<char const*>(header.data()), std::streamsize(header.size()));
    auto read = product_image_read(db, image_id());
    ASSERT_TRUE(read.is_error());
    EXPECT_EQ(read.error().kind, ErrorKind::Internal);
    EXPECT_NE(read.error().message.find("20000 × 20000"), std::string::npos) << read.error().message;

    fs::remove(picture);
    std::vector<uint8_t> const phone = png_header(8160, 6120);
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<char const*>(phone.data()), std::streamsize(phone.size()));
    EXPECT_EQ(must(product_image_read(db, image_id())).bytes, phone);
}
