// The pixel limit of a chosen picture, read from its header: as a product
// picture and as the QR picture, each type at the limit and one pixel over,
// and the headers a careless reader gets wrong.
#include "db/database.h"
#include "products/product_images.h"
#include "settings/settings_commands.h"
#include "support/catalogue_fixture.h"
#include "support/db_helpers.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low bytes of v, highest first, as PNG and JPEG store numbers: 5311 in two bytes is
// 14 BF.
void be(Bytes& b, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// The same with the lowest byte first, as WebP stores numbers: 5311 in two bytes is BF 14.
void le(Bytes& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// Adds at least 16 zero bytes and brings the total to 64 or more, so a reader that wants some data
// after the header does not refuse the picture for being short.
Bytes padded(Bytes b)
{
    b.resize(std::max<size_t>(b.size() + 16, 64), 0);
    return b;
}

Bytes png(uint32_t w, uint32_t h)
{
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Width comes first, then height. The five bytes after them complete the 13 that IHDR
    // announces; the CRC is just the zeros of the padding.
    be(b, w, 4);
    be(b, h, 4);
    b.insert(b.end(), {8, 0, 0, 0, 0});
    return padded(b);
}

// SOI, an APP1 segment holding a thumbnail's own (huge) frame header, a
// stray byte, then the picture's baseline frame header.
Bytes jpeg(uint32_t w, uint32_t h, uint8_t sof = 0xC0)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE1};
    // A complete frame header of 65535 × 65535. A reader that searches for FF C0 instead of
    // skipping the segment by its length would refuse even the 8160 × 6120 picture.
    Bytes thumbnail = {0xFF, 0xC0, 0, 11, 8, 0xFF, 0xFF, 0xFF, 0xFF, 3};
    // A JPEG segment's length counts its own two bytes: 2 + 10 gives 12.
    be(b, uint32_t(2 + thumbnail.size()), 2);
    b.insert(b.end(), thumbnail.begin(), thumbnail.end());
    // After the stray 00 come two FF bytes: the first is fill, which JPEG allows before a marker,
    // and the second starts the marker itself.
    b.insert(b.end(), {0x00, 0xFF, 0xFF, sof, 0, 17, 8});
    // JPEG puts height before width. Swapping them keeps the pixel count but turns the refusal's
    // text into 9791 × 5311.
    be(b, h, 2);
    be(b, w, 2);
    b.push_back(3);
    return padded(b);
}

// Wraps one chunk in a WebP container. The chunk name must have four characters, hence the blank
// in "VP8 ", and the container's own size field stays 0.
Bytes riff(char const* chunk, Bytes data)
{
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    b.insert(b.end(), chunk, chunk + 4);
    le(b, uint32_t(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return padded(b);
}
Bytes webp_lossy(uint32_t w, uint32_t h)
{
    // A key frame's three-byte tag and the start code, after which come width and height. Each has
    // 14 bits, with two scale bits above them that stay 0 for sizes up to 16383.
    Bytes d = {0x10, 0x02, 0x00, 0x9D, 0x01, 0x2A};
    le(d, w, 2);
    le(d, h, 2);
    return riff("VP8 ", d);
}
Bytes webp_lossless(uint32_t w, uint32_t h)
{
    Bytes d = {0x2F};
    // Both sizes are stored less one in 14 bits each, height above width: 8000 × 6500 becomes 7999
    // | 6499 << 14. Neither may be 0 or above 16384.
    le(d, (w - 1) | (h - 1) << 14, 4);
    return riff("VP8L", d);
}
Bytes webp_extended(uint32_t w, uint32_t h)
{
    Bytes d = {0x10, 0, 0, 0};
    // Again less one, in 24 bits each, so 16777216 is stored as FF FF FF. That size squared is
    // 2^48, which a 32-bit product would cut to 0 and let pass.
    le(d, w - 1, 3);
    le(d, h - 1, 3);
    return riff("VP8X", d);
}

// One picture, run through both the product check and the QR check.
struct Case {
    char const* label;
    char const* mime;
    Bytes bytes;
    char const* size;  // shown in the refusal; null: accepted
};

// 8000 × 6500 is the limit, 52,000,000 pixels; 5311 × 9791 one pixel more.
std::vector<Case> cases()
{
    return {
        {"PNG at the limit", "image/png", png(8000, 6500), nullptr},
        {"PNG one pixel over", "image/png", png(5311, 9791), "5311 × 9791"},
        {"PNG of 20000 × 20000", "image/png", png(20000, 20000), "20000 × 20000"},
        {"a 50 MP phone's JPEG", "image/jpeg", jpeg(8160, 6120), nullptr},
        {"JPEG at the limit", "image/jpeg", jpeg(8000, 6500), nullptr},
        {"JPEG one pixel over", "image/jpeg", jpeg(5311, 9791), "5311 × 9791"},
        {"progressive JPEG one pixel over", "image/jpeg", jpeg(5311, 9791, 0xC2), "5311 × 9791"},
        {"JPEG of 65535 × 65535", "image/jpeg", jpeg(65535, 65535), "65535 × 65535"},
        {"lossy WebP at the limit", "image/webp", webp_lossy(8000, 6500), nullptr},
        {"lossy WebP one pixel over", "image/webp", webp_lossy(5311, 9791), "5311 × 9791"},
        {"lossless WebP at the limit", "image/webp", webp_lossless(8000, 6500), nullptr},
        {"lossless WebP one pixel over", "image/webp", webp_lossless(5311, 9791), "5311 × 9791"},
        {"extended WebP at the limit", "image/webp", webp_extended(8000, 6500), nullptr},
        {"extended WebP one pixel over", "image/webp", webp_extended(5311, 9791), "5311 × 9791"},
        {"extended WebP of 16777216 × 16777216", "image/webp", webp_extended(16777216, 16777216), "16777216 × 16777216"},
    };
}

}

// Calls the upload check directly, so neither a database nor a file is involved.
TEST(PicturePixels, AProductPictureIsRefusedAboveTheLimit)
{
    for (auto const& c : cases()) {
        SCOPED_TRACE(c.label);
        auto checked = check_image_uploads({ImageUpload{"a", c.mime, c.bytes}});
        if (!c.size) {
            // The message is read only when the expectation fails, so error() is not called on a
            // success.
            EXPECT_FALSE(checked.is_error()) << checked.error().message;
            continue;
        }
        ASSERT_TRUE(checked.is_error());
        EXPECT_EQ(checked.error(), validation(std::string("Ảnh quá lớn (") + c.size
            + " điểm ảnh). Chỉ nhận ảnh tối đa 52 triệu điểm ảnh, như ảnh chụp bằng điện thoại."));
    }
}

// The cases share one database, so each accepted picture replaces the one saved before it.
TEST(PicturePixels, TheQrPictureIsRefusedAboveTheLimit)
{
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    for (auto const& c : cases()) {
        SCOPED_TRACE(c.label);
        auto saved = settings_qr_update(db, {"", "", "", c.mime, c.bytes, false});
        if (!c.size) {
            // Stops here on a refusal, since the next line needs a value.
            ASSERT_FALSE(saved.is_error()) << saved.error().message;
            EXPECT_EQ(saved.value().qr_image_bytes, c.bytes);
            continue;
        }
        ASSERT_TRUE(saved.is_error());
        EXPECT_EQ(saved.error(), validation(std::string("Ảnh QR quá lớn (") + c.size
            + " điểm ảnh). Chỉ nhận ảnh tối đa 52 triệu điểm ảnh."));
    }
}

// Stored before the limit: answered as no picture, the row left as it is.
TEST(PicturePixels, AStoredQrPictureAboveTheLimitIsAnsweredAsNone)
{
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    // Written by SQL because settings_qr_update would refuse it. The 40 bytes are a PNG header
    // with 00004E20, or 20000, for both sides.
    exec_sql(db, "UPDATE app_settings SET qr_image_mime_type = 'image/png', qr_image = X'89504E470D0A1A0A0000000D49484452"
                 "00004E2000004E2008000000000000000000000000000000' WHERE id = 1");
    // The read must succeed: one oversized picture may not keep the other settings from loading.
    AppSettings shown = must(settings_get(db));
    EXPECT_EQ(shown.qr_image_mime_type, "");
    EXPECT_TRUE(shown.qr_image_bytes.empty());
    EXPECT_EQ(query_int(db, "SELECT length(qr_image) FROM app_settings"), 40);
}
