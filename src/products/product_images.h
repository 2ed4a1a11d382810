// Picture files of products. The bytes live in files of the product-image
// folder, one file per picture, named by the program alone ("<uuid>.<ext>");
// the rows of product_images only name them. Invariants:
//   (1) a file is written whole and flushed before any row names it;
//   (2) a name read from the database is joined to the folder only when it
//       has the program's own form, so a stored name can never reach outside
//       the folder ("..", a slash, a drive) or name a file we did not write;
//   (3) a read never holds more than image_file_max_bytes of one file, even
//       when the file grows between its size check and its read.
#pragma once

#include "db/database.h"
#include "lib/error.h"
#include "products/catalogue_contract.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Connection;

namespace limits {
inline constexpr size_t images_per_product = 6;
inline constexpr size_t image_upload_max_bytes = 5'242'880;     // 5 MiB, each upload
inline constexpr size_t image_uploads_max_bytes = 20'971'520;   // 20 MiB, all uploads of one call
inline constexpr size_t image_file_max_bytes = 5'242'880;       // a stored file read back
inline constexpr size_t image_original_name_chars = 255;
}

// "Mỗi hàng hóa được lưu tối đa 6 ảnh."
std::string too_many_images_message();

struct ImageKind {
    std::string_view mime_type;
    std::string_view extension;
};

// Recognises JPEG, PNG and WebP by their first bytes, in that order.
std::optional<ImageKind> sniff_image(std::span<uint8_t const> bytes);

// The file name as the user's file had it: the last step of a Windows or
// POSIX path, cleaned, "image" when nothing is left.
std::string upload_original_name(std::string_view raw);

// True only for the names this program makes: 36 lower-case hexadecimal
// digits and hyphens in UUID form, a full stop, then jpg, png or webp.
bool is_safe_storage_name(std::string_view name);

// A fresh "<uuid v4>.<ext>".
std::string new_storage_name(std::string_view extension);

struct SavedProductImage {
    std::string storage_name;
    std::string original_name;
    std::string mime_type;
};

struct StoredProductImage {
    int64_t id = 0;
    std::string storage_name;
};

// The checks of the uploads alone, in their order: total size, then per
// upload its size, its recognised type and the declared type. Pure, so a
// command runs them with its other input checks, before the update guard.
Result<std::vector<ImageKind>> check_image_uploads(std::vector<ImageUpload> const& uploads);

// Checks every upload, then writes each one as a new file. On failure no
// file of this call is left in the folder.
Result<std::vector<SavedProductImage>> store_product_images(
    std::filesystem::path const& folder, std::vector<ImageUpload> const& uploads);

// Removes the files of a failed call, or those a committed change dropped.
// Never fails: a file that cannot be removed only wastes space.
void remove_saved_image_files(std::filesystem::path const& folder, std::vector<SavedProductImage> const& saved);
void remove_image_files(std::filesystem::path const& folder, std::vector<std::string> const& storage_names);

// Removes the files of this call when the scope is left before disarm():
// files first, rows second, and a failed write leaves no file behind.
class [[nodiscard]] SavedImageFilesGuard {
public:
    SavedImageFilesGuard(std::filesystem::path folder, std::vector<SavedProductImage> const& saved)
        : m_folder(std::move(folder)), m_saved(&saved) {}
    SavedImageFilesGuard(SavedImageFilesGuard const&) = delete;
    SavedImageFilesGuard& operator=(SavedImageFilesGuard const&) = delete;
    ~SavedImageFilesGuard()
    {
        if (m_saved)
            remove_saved_image_files(m_folder, *m_saved);
    }
    void disarm() { m_saved = nullptr; }

private:
    std::filesystem::path m_folder;
    std::vector<SavedProductImage> const* m_saved;
};

// Rows of a new product's pictures: position k, the cover at cover_index.
Result<void> insert_product_image_rows(
    Connection const& conn, int64_t product_id, std::vector<SavedProductImage> const& saved, size_t cover_index);

// "SELECT id, storage_name FROM product_images WHERE product_id = ?1".
Result<std::vector<StoredProductImage>> load_stored_images(Connection const& conn, int64_t product_id);

// Storage names, in list order, of the pictures whose id is not kept.
std::vector<std::string> exclude_listed_images(
    std::vector<StoredProductImage> const& stored, std::set<int64_t> const& kept_ids);

// Reads one stored picture file, refusing names of another form and files
// above the limit. The messages are those of product_image_read.
Result<std::vector<uint8_t>> read_image_file(std::filesystem::path const& folder, std::string_view storage_name);

// At start-up, before any command runs: removes the files in the pictures
// folder that have our own name form (is_safe_storage_name) and that no
// product_images row names, as a crash between a file's write and the
// COMMIT leaves them. Other files are never touched; when the rows cannot
// be read nothing is removed. Answers how many files went.
Result<size_t> remove_orphan_picture_files(Database const& db);
