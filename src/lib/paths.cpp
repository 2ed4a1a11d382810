#include "lib/paths.h"

#include <cstdlib>

std::optional<std::filesystem::path> resolve_data_dir()
{
    // An empty or relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    if (char const* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / app_identifier;
    if (char const* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / app_identifier;
    return std::nullopt;
}
