#pragma once

#include <filesystem>
#include <optional>

// The application identifier names the data folder.
inline constexpr char const* app_identifier = "com.orvan.velm";

// $XDG_DATA_HOME/com.orvan.velm, else $HOME/.local/share/com.orvan.velm;
// none when neither variable is set (the shell's "unknown path").
std::optional<std::filesystem::path> resolve_data_dir();
