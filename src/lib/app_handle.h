// What the update commands reach through the application handle: the data
// folder and the running version. Plain values, so every layer may take it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct AppHandle {
    std::optional<std::filesystem::path> data_dir;  // none: the shell's "unknown path"
    std::string version;                            // the running version, "0.1.5"
};

namespace app_handle_messages {
// The text of a handle whose data folder could not be resolved.
inline constexpr char const* unknown_path = "unknown path";
}
