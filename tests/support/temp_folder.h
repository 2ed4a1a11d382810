#pragma once

#include "lib/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed on exit.
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(TempDataFolder const&) = delete;
    TempDataFolder& operator=(TempDataFolder const&) = delete;
    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::string debug_text(AppError const& error);

// Stops the test with the error when the result failed, else yields its value.
template<typename T>
T must_impl(Result<T> result, char const* file, int line)
{
    if (result.is_error()) {
        ADD_FAILURE_AT(file, line) << "unexpected error: " << debug_text(result.error());
        throw std::runtime_error("must() failed");
    }
    if constexpr (!std::is_void_v<T>)
        return result.release_value();
}
#define must(expression) must_impl((expression), __FILE__, __LINE__)
