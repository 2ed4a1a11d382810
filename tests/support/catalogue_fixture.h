// Small helpers shared by the catalogue's tests.
#pragma once

#include "commands/inputs.h"
#include "db/database.h"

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

// Runs SQL on a connection of the test's own; stops the test on failure.
void exec_sql(Database const& db, std::string_view sql);
int64_t count_rows(Database const& db, std::string_view table, std::string_view where = "");
int64_t query_int(Database const& db, std::string_view sql);
std::string query_text(Database const& db, std::string_view sql);
