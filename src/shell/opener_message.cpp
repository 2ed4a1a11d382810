/*
 * Builds the message from the path's parent folder; a bare name has none and is shown itself.
 */
#include "shell/opener_message.h"

#include <filesystem>

std::string folder_open_failure(std::string const& file_path)
{
    std::filesystem::path folder = std::filesystem::path(file_path).parent_path();
    if (folder.empty())
        folder = file_path;
    return "Không mở được thư mục trên máy này. Vui lòng tự mở thư mục: " + folder.string();
}
