// Small helpers shared by the catalogue's tests.
#pragma once

#include "commands/inputs.h"
#include "db/database.h"
#include "support/db_helpers.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Contents that pass the sniffing of each type, `size` bytes long.
std::vector<uint8_t> jpeg_bytes(size_t size = 64);
std::vector<uint8_t> png_bytes(size_t size = 64);
std::vector<uint8_t> webp_bytes(size_t size = 64);

ImageUpload jpeg_upload(std::string name = "anh.jpg", size_t size = 64);
ImageUpload png_upload(std::string name = "anh.png", size_t size = 64);

// The names of the files in a folder (none when it does not exist).
std::set<std::string> list_files(std::filesystem::path const& folder);

