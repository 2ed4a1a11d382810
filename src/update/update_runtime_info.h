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

    static constexpr auto fields()
    {
        using T = UpdateRuntimeInfo;
        return field_table("UpdateRuntimeInfo", field<&T::app_version>("appVersion"),
                           field<&T::schema_version>("schemaVersion"), field<&T::journal>("journal"));
    }
};

// Reads only: the running version, the schema version and the journal.
Result<UpdateRuntimeInfo> update_runtime_info(AppHandle const& app, Database const& db);
