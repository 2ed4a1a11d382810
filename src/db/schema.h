// The nine migration scripts that build the schema, oldest first. Each one
// is run as a single batch inside the runner's transaction; a script never
// changes once released, since files of every earlier version exist.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int64_t current_schema_version = 9;

// migration_scripts[0] is migration 1.
extern std::array<std::string_view, current_schema_version> const migration_scripts;
