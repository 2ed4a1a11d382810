// Whole files as plain bytes, for tests that set up or look at the files
// beside the database (journals, releases, programs).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

// The file's bytes; empty when it cannot be opened.
inline std::string read_file_bytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file with the bytes, making its folders first.
inline void write_file_bytes(std::filesystem::path const& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The text with every `from` replaced by `to`, for editing such files.
inline std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
