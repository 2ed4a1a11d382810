/*
 * Tests the handling of picture files on plain folders, without a database: recognising a type
 * from the first bytes, checking uploads, storing them, and reading or removing them.
 * store_product_images answers one entry per upload, and the storage name in it is the key that
 * read_image_file and remove_image_files take. is_safe_storage_name describes the form that ties
 * them together: stored names must fit it, and reading and removal must not act on names that
 * don't. Two tests force failures at a chosen moment, one with a file-size limit of the process
 * and one with a seam inside the read.
 */
#include "products/catalogue_messages.h"
#include "products/product_images.h"
#include "lib/test_seam.h"
#include "support/catalogue_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A failed ASSERT returns from this helper only, not from the test that called it.
void expect_validation(Result<std::vector<SavedProductImage>> const& result, std::string_view message)
{
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Validation);
    EXPECT_EQ(result.error().message, message);
}

// Opening for output truncates, so a second call on the same path replaces the content; the file
// is closed on return.
void write_file(std::filesystem::path const& path, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    std::string bytes(size, 'x');
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}

TEST(ImageSniffing, RecognisesTheThreeTypesByTheirFirstBytes)
{
    std::vector<uint8_t> riff_11 = webp_bytes(12);
    // A WebP signature spans 12 bytes: RIFF, four bytes of size, WEBP. With the last one dropped
    // the check must refuse, not read past the end.
    riff_11.pop_back();
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> riff_wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    struct Case {
        char const* label;
        std::vector<uint8_t> bytes;
        char const* mime_type;  // nullptr: refused
    };
    // Each accepted type appears with the shortest input that is enough, 3 bytes for JPEG, 8 for
    // PNG and 12 for WebP, and again one byte shorter, which must be refused. RIFF WAVE shows that
    // the first four bytes alone don't make a WebP.
    Case const cases[] = {
        {"JPEG of 3 bytes", jpeg_bytes(3), "image/jpeg"},
        {"JPEG cut to 2 bytes", jpeg_bytes(2), nullptr},
        {"PNG", png_bytes(8), "image/png"},
        {"PNG cut to 7 bytes", png_bytes(7), nullptr},
        {"WebP of 12 bytes", webp_bytes(12), "image/webp"},
        {"RIFF of 11 bytes", riff_11, nullptr},
        {"RIFF WAVE", riff_wave, nullptr},
        {"GIF", gif, nullptr},
        {"empty", {}, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto kind = sniff_image(c.bytes);
        if (c.mime_type == nullptr) {
            EXPECT_FALSE(kind.has_value());
        } else {
            // Reading through an empty optional is undefined, so the test has to stop here if
            // nothing was recognised.
            ASSERT_TRUE(kind.has_value());
            EXPECT_EQ(kind->mime_type, c.mime_type);
        }
    }
}

TEST(ImageUploads, ChecksSizesTypesAndDeclaredTypes)
{
    constexpr size_t mib = 1024 * 1024;
    // The declared type must equal the recognised one exactly: "image/jpg" and "IMAGE/PNG" are
    // refused although the bytes are good pictures.
    ImageUpload declared_jpg = jpeg_upload();
    declared_jpg.mime_type = "image/jpg";
    ImageUpload png_as_jpeg = png_upload();
    png_as_jpeg.mime_type = "image/jpeg";
    ImageUpload upper_case = png_upload();
    upper_case.mime_type = "IMAGE/PNG";
    // Declared type and bytes agree here, so the refusal is for the unsupported type and not for a
    // mismatch.
    ImageUpload gif{"a.gif", "image/gif", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}};
    struct Case {
        char const* label;
        std::vector<ImageUpload> uploads;
        char const* message;  // nullptr: accepted
    };
    // Both limits include their own value: 5 MiB for one file and 4 x 5 = 20 MiB together pass,
    // one byte more fails. In the row of six, each file is under 5 MiB but the sum is 24 MiB; the
    // sixth also has an unknown type, and the message shows that the total is judged before it.
    Case const cases[] = {
        {"exactly 5 MiB", {jpeg_upload("a", 5 * mib)}, nullptr},
        {"one byte above 5 MiB", {jpeg_upload("a", 5 * mib + 1)}, catalogue_messages::image_size_invalid},
        {"empty", {{"a", "image/jpeg", {}}}, catalogue_messages::image_size_invalid},
        {"four of 5 MiB: exactly 20 MiB", {jpeg_upload("a", 5 * mib), jpeg_upload("b", 5 * mib), jpeg_upload("c", 5 * mib), jpeg_upload("d", 5 * mib)}, nullptr},
        {"one byte above 20 MiB in all", {jpeg_upload("a", 5 * mib), jpeg_upload("b", 5 * mib), jpeg_upload("c", 5 * mib), jpeg_upload("d", 5 * mib), jpeg_upload("e", 1)}, catalogue_messages::images_total_too_large},
        {"six of 4 MiB, total first", {jpeg_upload("a", 4 * mib), jpeg_upload("b", 4 * mib), jpeg_upload("c", 4 * mib), jpeg_upload("d", 4 * mib), jpeg_upload("e", 4 * mib), {"f", "x", std::vector<uint8_t>(4 * mib)}}, catalogue_messages::images_total_too_large},
        {"PNG declared as JPEG", {png_as_jpeg}, catalogue_messages::image_type_mismatch},
        {"JPEG declared image/jpg", {declared_jpg}, catalogue_messages::image_type_mismatch},
        {"declared in capitals", {upper_case}, catalogue_messages::image_type_mismatch},
        {"GIF", {gif}, catalogue_messages::image_type_unsupported},
        {"WebP", {{"w.webp", "image/webp", webp_bytes(12)}}, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = check_image_uploads(c.uploads);
        if (c.message == nullptr) {
            EXPECT_FALSE(result.is_error());
        } else {
            ASSERT_TRUE(result.is_error());
            EXPECT_EQ(result.error().kind, ErrorKind::Validation);
            EXPECT_EQ(result.error().message, c.message);
        }
    }
}

TEST(ImageStoring, WritesEachUploadAsANewFileNamedByTheProgram)
{
    TempDataFolder folder;
    // The uploads carry a Windows path, a path ending in a separator and no name at all. Only
    // original_name is taken from these; the extension on disk follows the picture's type, so
    // "/home/an/" is still stored as a .png.
    std::vector<ImageUpload> uploads = {jpeg_upload("C:\\Users\\an\\Ảnh\\bánh.jpg", 100), png_upload("/home/an/", 50),
        {"", "image/webp", webp_bytes(20)}};
    auto saved = must(store_product_images(folder.path(), uploads));
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].original_name, "bánh.jpg");
    EXPECT_EQ(saved[1].original_name, "an");
    EXPECT_EQ(saved[2].original_name, "image");
    EXPECT_EQ(saved[0].mime_type, "image/jpeg");
    EXPECT_EQ(saved[2].mime_type, "image/webp");
    EXPECT_TRUE(saved[0].storage_name.ends_with(".jpg"));
    EXPECT_TRUE(saved[1].storage_name.ends_with(".png"));
    EXPECT_TRUE(saved[2].storage_name.ends_with(".webp"));
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_TRUE(is_safe_storage_name(saved[i].storage_name)) << saved[i].storage_name;
        // Groups of 8 and 4 digits with their hyphens fill indexes 0 to 13, so index 14 is the
        // first digit of the third group.
        EXPECT_EQ(saved[i].storage_name[14], '4');  // version 4, random
        EXPECT_EQ(std::filesystem::file_size(folder.path() / saved[i].storage_name), uploads[i].bytes.size());
    }
    EXPECT_EQ(list_files(folder.path()).size(), 3u);
}

TEST(ImageStoring, ARefusedUploadLeavesNoFileOfTheCall)
{
    TempDataFolder folder;
    // The faulty upload stands between two good ones, so a file left by either neighbour would
    // show.
    auto result = store_product_images(folder.path(), {jpeg_upload(), {"b", "image/png", jpeg_bytes()}, png_upload()});
    expect_validation(result, catalogue_messages::image_type_mismatch);
    EXPECT_TRUE(list_files(folder.path()).empty());
}

TEST(ImageStoring, AFailedWriteRemovesTheFilesWrittenBefore)
{
    TempDataFolder folder;
    // The folder is expected to exist: storing reports an internal error instead of creating it.
    auto missing_folder = store_product_images(folder.path() / "missing", {jpeg_upload()});
    ASSERT_TRUE(missing_folder.is_error());
    EXPECT_EQ(missing_folder.error().kind, ErrorKind::Internal);

    // A file-size limit makes the second, larger write fail after the first
    // file was written whole: both must be gone afterwards.
    struct rlimit saved_limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write that crosses the
    // limit fails with an error that the code under test can handle.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_limit;
    // Only the soft limit is lowered; it can be raised again up to the unchanged hard limit
    // without special rights.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 500 bytes fit under the limit of 1000 and 5000 don't. The third would fit, but must not be
    // left behind either.
    auto result = store_product_images(folder.path(), {jpeg_upload("a", 500), png_upload("b", 5000), jpeg_upload("c", 10)});
    // Limit and signal handler are restored before the first ASSERT, which could leave the test
    // and let later ones run under the small limit.
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    EXPECT_TRUE(result.error().message.starts_with(std::string(catalogue_messages::image_write_failed) + ": ")) << result.error().message;
    EXPECT_TRUE(list_files(folder.path()).empty());
}

TEST(OriginalNames, TakeTheLastStepOfAnyPath)
{
    struct Case {
        char const* raw;
        char const* name;
    };
    // Both kinds of slash separate steps, whatever the platform. A trailing separator or a "."
    // step is passed over, so "a/." gives "a", while "..", a bare drive and a bare server share
    // hold no file name and give "image". Control characters are dropped from the name that
    // remains.
    Case const cases[] = {
        {"C:\\Ảnh\\sp\\chai.png", "chai.png"},
        {"/home/an/chai.png", "chai.png"},
        {"a/b\\c.jpg", "c.jpg"},
        {"thư mục\\ảnh.jpg\\", "ảnh.jpg"},
        {"", "image"},
        {"/", "image"},
        {"C:\\", "image"},
        {"C:", "image"},
        {"a/..", "image"},
        {"a/.", "a"},
        {"\\\\server\\share", "image"},
        {"\\\\server\\share\\x.png", "x.png"},
        {" \x01 ", "image"},
        {"a\tb.png", "ab.png"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(upload_original_name(c.raw), c.name);
    }
    std::string long_name(300, 'n');
    EXPECT_EQ(upload_original_name("x/" + long_name), std::string(255, 'n'));
}

TEST(StorageNames, OnlyTheProgramsOwnFormIsSafe)
{
    std::string const own = "0f8e2c4a-9b1d-4e3f-a5c6-7d8e9f0a1b2c";
    struct Case {
        // This is a std::string and not a char pointer, because the last row holds a zero
        // character, at which a C string would end.
        std::string name;
        bool safe;
    };
    // The accepted form is 36 characters of lower-case hex digits and hyphens in fixed places, a
    // dot, and jpg, png or webp. The refused rows each depart from it, for instance by one digit
    // too few, an underscore for a hyphen, or a path step in front or behind.
    Case const cases[] = {
        {own + ".jpg", true},
        {own + ".png", true},
        {own + ".webp", true},
        {new_storage_name("png"), true},
        {"", false},
        {".", false},
        {"..", false},
        {own, false},
        {own + ".", false},
        {own + ".gif", false},
        {own + ".JPG", false},
        {"0F8E2C4A-9B1D-4E3F-A5C6-7D8E9F0A1B2C.jpg", false},
        {"../" + own + ".jpg", false},
        {own + ".jpg/..", false},
        {"a\\" + own + ".jpg", false},
        {"0f8e2c4a-9b1d-4e3f-a5c6-7d8e9f0a1b2.jpg", false},
        {"0f8e2c4a_9b1d-4e3f-a5c6-7d8e9f0a1b2c.jpg", false},
        {"ảnh.jpg", false},
        {std::string(own + ".jpg").insert(3, 1, '\0'), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_safe_storage_name(c.name), c.safe);
    }
}

TEST(ImageFiles, RemovalSkipsNamesOfAnotherForm)
{
    TempDataFolder folder;
    // Working in a subfolder makes "../keep.txt" point to a file that exists, so an unchecked
    // removal would delete it.
    std::filesystem::create_directories(folder.path() / "images");
    write_file(folder.path() / "keep.txt", 3);
    auto saved = must(store_product_images(folder.path() / "images", {jpeg_upload()}));
    // The good name comes last: a bad name is skipped and must not end the call early.
    remove_image_files(folder.path() / "images", {"../keep.txt", "..", saved[0].storage_name});
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "keep.txt"));
    EXPECT_TRUE(list_files(folder.path() / "images").empty());
}

TEST(ImageFiles, ReadRefusesUnsafeNamesAndFilesAboveTheLimit)
{
    TempDataFolder folder;
    std::string const name = "0f8e2c4a-9b1d-4e3f-a5c6-7d8e9f0a1b2c.jpg";
    // A file of exactly the limit is read whole; one more byte is refused.
    write_file(folder.path() / name, limits::image_file_max_bytes);
    EXPECT_EQ(must(read_image_file(folder.path(), name)).size(), limits::image_file_max_bytes);

    write_file(folder.path() / name, limits::image_file_max_bytes + 1);
    auto too_large = read_image_file(folder.path(), name);
    ASSERT_TRUE(too_large.is_error());
    EXPECT_EQ(too_large.error(), internal(catalogue_messages::image_file_too_large));

    // This file lies in the folder itself, so the plain name "secret" is refused for its form and
    // not because nothing is there.
    write_file(folder.path() / "secret", 10);
    for (std::string_view unsafe : {"../secret", "secret", ".", ".."}) {
        SCOPED_TRACE(unsafe);
        auto result = read_image_file(folder.path(), unsafe);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), internal(catalogue_messages::image_storage_name_invalid));
    }

    // This name has the right form and differs from the stored one in its last digit and
    // extension, so it passes the name check and fails only at the file.
    auto missing = read_image_file(folder.path(), "0f8e2c4a-9b1d-4e3f-a5c6-7d8e9f0a1b2d.png");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().kind, ErrorKind::Internal);
    EXPECT_TRUE(missing.error().message.starts_with(std::string(catalogue_messages::image_metadata_unreadable) + ": "));
}

TEST(ImageFiles, ReadStopsAtTheLimitWhenTheFileGrowsAfterItsSizeWasRead)
{
    // The file is small when it is opened and grows far past the limit
    // before it is read: the read must stop one byte past the limit and
    // refuse, not fill memory.
    TempDataFolder folder;
    std::string const name = "0f8e2c4a-9b1d-4e3f-a5c6-7d8e9f0a1b2c.png";
    std::filesystem::path path = folder.path() / name;
    // The temporary stream closes at the end of the statement, so the five bytes are in the file
    // before the read starts.
    std::ofstream(path, std::ios::binary) << "small";
    test_seams::ScopedSeam grow("product_images.opened", [&] {
        // Appends at least twice the limit. The size seen at opening is only five bytes, so the
        // refusal can come only from counting during the read.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        std::string chunk(64 * 1024, 'x');
        for (size_t sent = 0; sent < 2 * limits::image_file_max_bytes; sent += chunk.size())
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    });
    auto result = read_image_file(folder.path(), name);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal(catalogue_messages::image_file_too_large));
}
