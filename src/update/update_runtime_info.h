#pragma once

#include "db/database.h"
#include "lib/app_handle.h"
#include "update/journal.h"

#include <cstdint>
#include <optional>
#include <string>

struct UpdateRuntimeInfo {
    std::string app_version;
    int64_t schema_version = 0;
    std::optional<UpdateJournal> journal;  // none: no update was ever started
};

// Reads only: the running version, the schema version and the journal.
Result<UpdateRuntimeInfo> update_runtime_info(AppHandle const& app, Database const& db);

class JsonWriter;
// appVersion, schemaVersion, then the journal's object or null.
void serialize(UpdateRuntimeInfo const& info, JsonWriter& out);
