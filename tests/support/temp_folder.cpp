/*
 * Creates a uniquely named folder with mkdtemp, which fills in the pattern in place, and deletes
 * it with its contents on destruction.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <stdexcept>

TempDataFolder::TempDataFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velm-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDataFolder::~TempDataFolder()
{
    // Removal errors are dropped so that the destructor cannot throw them.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string debug_text(AppError const& error) { return debug_form(error); }
