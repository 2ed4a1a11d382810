#include "support/catalogue_fixture.h"

#include "db/connection.h"
#include "support/temp_folder.h"

std::vector<uint8_t> jpeg_bytes(size_t size)
{
    std::vector<uint8_t> bytes(size, 0x11);
    uint8_t const head[] = {0xFF, 0xD8, 0xFF, 0xE0};
    std::copy(head, head + std::min(size, sizeof head), bytes.begin());
    return bytes;
}

std::vector<uint8_t> png_bytes(size_t size)
{
    std::vector<uint8_t> bytes(size, 0x22);
    uint8_t const head[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::copy(head, head + std::min(size, sizeof head), bytes.begin());
    return bytes;
}

std::vector<uint8_t> webp_bytes(size_t size)
{
    std::vector<uint8_t> bytes(size, 0x33);
    uint8_t const head[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    std::copy(head, head + std::min(size, sizeof head), bytes.begin());
    return bytes;
}

ImageUpload jpeg_upload(std::string name, size_t size) { return {std::move(name), "image/jpeg", jpeg_bytes(size)}; }
ImageUpload png_upload(std::string name, size_t size) { return {std::move(name), "image/png", png_bytes(size)}; }

std::set<std::string> list_files(std::filesystem::path const& folder)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (auto const& entry : std::filesystem::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

