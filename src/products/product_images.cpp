/*
 * Checks uploaded pictures, writes them under fresh names, records them as rows, and reads or
 * removes the files again. An upload passes check_image_uploads, which recognises its type, then
 * gets a storage name with that type's extension and becomes a SavedProductImage, which
 * insert_product_image_rows can turn into a row. Reading, removal and the orphan sweep all test a
 * name with is_safe_storage_name before they use its file. Files and rows are written by separate
 * calls: store_product_images disarms its own guard on success, so a caller needs another
 * SavedImageFilesGuard until its COMMIT.
 */
#include "products/product_images.h"

#include "db/connection.h"
#include "db/rows.h"
#include "lib/files.h"
#include "lib/picture_size.h"
#include "lib/test_seam.h"
#include "lib/text.h"
#include "lib/uuid.h"
#include "products/catalogue_messages.h"
#include "lib/message_template.h"


#include <cerrno>
#include <unistd.h>

#include <array>
#include <cstring>
#include <system_error>

namespace {

// Call it straight after the system call that failed, because a library call in between may change
// errno.
std::error_code last_os_error() { return {errno, std::system_category()}; }

AppError io_error_with_prefix(char const* prefix, std::error_code const& error)
{
    return internal(std::string(prefix) + ": " + app_error_from_io(error).message);
}

bool starts_with_bytes(std::span<uint8_t const> bytes, std::span<uint8_t const> prefix, size_t offset = 0)
{
    // The length test comes before memcmp, so input shorter than the prefix, even empty input, is
    // no match instead of a read past the end.
    if (bytes.size() < offset + prefix.size())
        return false;
    return std::memcmp(bytes.data() + offset, prefix.data(), prefix.size()) == 0;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}

std::string too_many_images_message()
{
    return fill_template(catalogue_messages::too_many_images_template, {std::to_string(limits::images_per_product)});
}

std::optional<ImageKind> sniff_image(std::span<uint8_t const> bytes)
{
    static constexpr std::array<uint8_t, 3> jpeg{0xFF, 0xD8, 0xFF};
    static constexpr std::array<uint8_t, 8> png{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr std::array<uint8_t, 4> riff{'R', 'I', 'F', 'F'};
    static constexpr std::array<uint8_t, 4> webp{'W', 'E', 'B', 'P'};
    if (starts_with_bytes(bytes, jpeg))
        return ImageKind{"image/jpeg", "jpg"};
    if (starts_with_bytes(bytes, png))
        return ImageKind{"image/png", "png"};
    // WebP is a RIFF container: bytes 0 to 3 say RIFF, 4 to 7 hold a length that varies, 8 to 11
    // say WEBP. Both tests are needed, since WAV files start with RIFF too.
    if (starts_with_bytes(bytes, riff) && starts_with_bytes(bytes, webp, 8))
        return ImageKind{"image/webp", "webp"};
    return std::nullopt;
}

std::string upload_original_name(std::string_view raw)
{
    // The page runs on a desktop where either slash separates; a drive
    // ("C:") or a share ("\\server\share") is a root, not a name.
    auto is_separator = [](char c) { return c == '/' || c == '\\'; };
    std::string_view path = raw;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        path.remove_prefix(2);
        // Each turn drops one name and the separators after it: "\\server\share\a.jpg" is
        // "share\a.jpg" after the first and "a.jpg" after the second. A bare share leaves nothing
        // and ends as "image".
        for (int step = 0; step < 2; ++step) {  // server, then share
            size_t end = 0;
            while (end < path.size() && !is_separator(path[end]))
                ++end;
            path.remove_prefix(end);
            while (!path.empty() && is_separator(path.front()))
                path.remove_prefix(1);
        }
    } else if (path.size() >= 2 && path[1] == ':'
        && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        // Only the two drive characters go, so "C:photo.png", which has no separator, still gives
        // "photo.png".
        path.remove_prefix(2);
    }

    std::string_view last;
    size_t start = 0;
    // With start equal to path.size() the substr is still valid and gives an empty part. Empty and
    // "." parts do not replace last, so "a/b/" and "a/b/." both give "b".
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !is_separator(path[end]))
            ++end;
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            last = part;
        start = end + 1;
    }
    std::string name;
    // ".." is a parent folder and not a file name, so "a/.." falls through to "image" and not back
    // to "a".
    if (!last.empty() && last != "..")
        name = clean_text(last, limits::image_original_name_chars);
    if (name.empty())
        return "image";
    return name;
}

bool is_safe_storage_name(std::string_view name)
{
    // 8-4-4-4-12 hexadecimal digits, then the extension of one of our types.
    constexpr size_t uuid_length = 36;
    // A length above 37 guarantees that index 36 exists and that at least one character follows
    // the full stop.
    if (name.size() <= uuid_length + 1 || name[uuid_length] != '.')
        return false;
    for (size_t i = 0; i < uuid_length; ++i) {
        bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_place ? name[i] != '-' : !is_lower_hex(name[i]))
            return false;
    }
    std::string_view extension = name.substr(uuid_length + 1);
    return extension == "jpg" || extension == "png" || extension == "webp";
}

// The extension comes without its full stop, as ImageKind holds it. A type added to sniff_image
// must be added to is_safe_storage_name as well, or its files could be written but neither read
// nor removed.
std::string new_storage_name(std::string_view extension)
{
    std::string name = new_uuid_v4();
    name += '.';
    name += extension;
    return name;
}

// The answer holds one kind per upload at the same index; store_product_images pairs kinds[i] with
// uploads[i].
Result<std::vector<ImageKind>> check_image_uploads(std::vector<ImageUpload> const& uploads)
{
    // Four uploads of 5,242,880 bytes make exactly 20,971,520 and pass this check; one byte more
    // is refused before any content is looked at.
    size_t total = 0;
    for (auto const& upload : uploads) {
        total += upload.bytes.size();
        if (total > limits::image_uploads_max_bytes)
            return validation(catalogue_messages::images_total_too_large);
    }
    std::vector<ImageKind> kinds;
    kinds.reserve(uploads.size());
    for (auto const& upload : uploads) {
        if (upload.bytes.empty() || upload.bytes.size() > limits::image_upload_max_bytes)
            return validation(catalogue_messages::image_size_invalid);
        auto kind = sniff_image(upload.bytes);
        if (!kind)
            return validation(catalogue_messages::image_type_unsupported);
        // The comparison is exact: a JPEG declared as "image/jpg" is refused, because the
        // recognised type is "image/jpeg".
        if (upload.mime_type != kind->mime_type)
            return validation(catalogue_messages::image_type_mismatch);
        // A picture of exactly the maximum passes. When picture_pixel_size gives no size, this
        // check does not apply.
        if (auto size = picture_pixel_size(upload.bytes); size && size->pixels() > limits::picture_max_pixels)
            return validation(fill_template(catalogue_messages::image_pixels_too_many_template,
                {pixel_size_text(*size), std::to_string(limits::picture_max_megapixels)}));
        kinds.push_back(*kind);
    }
    return kinds;
}

Result<std::vector<SavedProductImage>> store_product_images(
    std::filesystem::path const& folder, std::vector<ImageUpload> const& uploads)
{
    // Every upload is checked before the first file is written, so a refused
    // upload never costs a write.
    std::vector<ImageKind> kinds = TRY(check_image_uploads(uploads));

    std::vector<SavedProductImage> saved;
    saved.reserve(uploads.size());
    // The guard keeps a pointer to saved, so it also sees the entries added later. Declared after
    // saved, it is destroyed first, while the list still exists.
    SavedImageFilesGuard remove_on_failure(folder, saved);
    for (size_t i = 0; i < uploads.size(); ++i) {
        ImageUpload const& upload = uploads[i];
        std::string storage_name = new_storage_name(kinds[i].extension);
        // Refuse: a name collision is an error, never an overwrite.
        if (auto written = write_file_synced(folder / storage_name, upload.bytes, ExistingFile::Refuse); written.is_error())
            return internal(std::string(catalogue_messages::image_write_failed) + ": " + written.error().message);
        // An entry is added only after its file was written, so on a name collision the guard does
        // not delete the older file.
        saved.push_back({std::move(storage_name), upload_original_name(upload.original_name), std::string(kinds[i].mime_type)});
    }
    // The new names are durable only with their folder.
    if (auto synced = sync_folder(folder); synced.is_error())
        return internal(std::string(catalogue_messages::image_write_failed) + ": " + synced.error().message);
    // Disarmed only after the folder sync: from here the files belong to the caller, and a guard
    // still armed would delete them on return.
    remove_on_failure.disarm();
    test_seam("product_images.stored");  // the files are on disk, no row names them yet
    return saved;
}

void remove_saved_image_files(std::filesystem::path const& folder, std::vector<SavedProductImage> const& saved)
{
    for (auto const& image : saved) {
        if (!is_safe_storage_name(image.storage_name))
            continue;
        remove_quietly(folder / image.storage_name);
    }
}

void remove_image_files(std::filesystem::path const& folder, std::vector<std::string> const& storage_names)
{
    for (auto const& name : storage_names) {
        // A name of another form is passed over and the rest of the list is still handled.
        if (!is_safe_storage_name(name))
            continue;
        remove_quietly(folder / name);
    }
}

Result<void> insert_product_image_rows(
    Connection const& conn, int64_t product_id, std::vector<SavedProductImage> const& saved, size_t cover_index)
{
    if (saved.empty())
        return {};
    Statement insert = TRY(Statement::prepare(conn.get(),
        "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    for (size_t k = 0; k < saved.size(); ++k) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        insert.reset();
        // The index in saved becomes the position: three pictures with cover_index 1 get positions
        // 0, 1, 2 and is_cover 0, 1, 0. A cover_index past the end marks no cover, so the caller
        // must check its range.
        TRY(insert.bind_all(product_id, saved[k].storage_name, saved[k].original_name, saved[k].mime_type,
            static_cast<int64_t>(k), int64_t{k == cover_index ? 1 : 0}));
        TRY(insert.exec());
    }
    return {};
}

// The query has no ORDER BY, so the order of the list says nothing about the pictures' positions.
Result<std::vector<StoredProductImage>> load_stored_images(Connection const& conn, int64_t product_id)
{
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT id, storage_name FROM product_images WHERE product_id = ?1"));
    TRY(query.bind(1, product_id));
    return query_rows(query, [](Statement const& row) -> Result<StoredProductImage> {
        return StoredProductImage{TRY(row.integer(0)), TRY(row.text(1))};
    });
}

std::vector<std::string> exclude_listed_images(
    std::vector<StoredProductImage> const& stored, std::set<int64_t> const& kept_ids)
{
    std::vector<std::string> dropped;
    for (auto const& image : stored) {
        // Ids in kept_ids that are not in stored have no effect here; product_update refuses them
        // earlier.
        if (!kept_ids.contains(image.id))
            dropped.push_back(image.storage_name);
    }
    return dropped;
}

Result<std::vector<uint8_t>> read_image_file(std::filesystem::path const& folder, std::string_view storage_name)
{
    if (!is_safe_storage_name(storage_name))
        return internal(catalogue_messages::image_storage_name_invalid);
    std::filesystem::path path = folder / storage_name;

    // Regular files only, the name itself never a link: a pipe there would
    // block the open for ever, a link would serve a file from elsewhere.
    auto opened = open_regular_file(path, FinalLink::Refuse);
    if (opened.is_error())
        return internal(std::string(catalogue_messages::image_metadata_unreadable) + ": " + opened.error().message);
    if (opened.value().size > limits::image_file_max_bytes)
        return internal(catalogue_messages::image_file_too_large);
    // Only the descriptor is moved out; the size is still read from opened below.
    FileDescriptor const file = std::move(opened.value().file);
    test_seam("product_images.opened");  // the size is known, the bytes not read yet
    // The file may have grown since fstat(): read one byte past the limit at
    // most, so a grown file is refused instead of filling memory.
    std::vector<uint8_t> bytes(static_cast<size_t>(opened.value().size) + 1);
    size_t filled = 0;
    // A 1,000-byte file gets a 1,001-byte buffer: once 1,000 bytes are in, the next read has one
    // free byte, returns 0 and ends the loop without a resize. Short reads simply go round again.
    for (;;) {
        // A full buffer means the file grew. At 5,242,881 bytes it is refused; below that the
        // buffer doubles up to that size. The buffer must have room before each read, since a read
        // of length 0 returns 0 and would pass for the end of the file.
        if (filled == bytes.size()) {
            if (bytes.size() > limits::image_file_max_bytes)
                return internal(catalogue_messages::image_file_too_large);
            bytes.resize(std::min(bytes.size() * 2, limits::image_file_max_bytes + 1));
        }
        ssize_t n = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            // A signal arrived before any byte was read, so filled is still right and the read is
            // repeated.
            if (errno == EINTR)
                continue;
            return io_error_with_prefix(catalogue_messages::image_unreadable, last_os_error());
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    // Cuts off the unused tail, which is longer than one byte when the file shrank after its size
    // was taken.
    bytes.resize(filled);
    // Stored before the pixel limit: the page shows the product's emoji.
    if (auto size = picture_pixel_size(bytes); size && size->pixels() > limits::picture_max_pixels)
        return internal(std::string(catalogue_messages::image_pixels_too_many_stored) + ": " + pixel_size_text(*size));
    return bytes;
}

Result<size_t> remove_orphan_picture_files(Database const& db)
{
    std::set<std::string, std::less<>> named;
    {
        // A read-write connection: closing the last one removes the side
        // files, which a read-only one would leave beside the database.
        Connection conn = TRY(open_connection(db.database_path));
        Statement query = TRY(Statement::prepare(conn.get(), "SELECT storage_name FROM product_images"));
        while (TRY(query.step()))
            named.insert(TRY(query.text(0)));
    }
    size_t removed = 0;
    std::error_code error;
    // The error_code forms do not throw: a folder that cannot be opened gives 0, and a failure
    // midway ends the sweep with the count so far.
    for (std::filesystem::directory_iterator it(db.product_images_dir, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!is_safe_storage_name(name) || named.contains(name))
            continue;
        std::error_code status_error;
        // An entry whose status cannot be read counts as not regular and stays.
        if (!it->is_regular_file(status_error))
            continue;
        if (remove_quietly(it->path()))
            ++removed;
    }
    return removed;
}
