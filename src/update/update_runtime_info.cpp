/*
 * Collects the start-up facts in one record; a failed read fails the whole call, while an absent
 * journal leaves its field empty.
 */
#include "update/update_runtime_info.h"

Result<UpdateRuntimeInfo> update_runtime_info(AppHandle const& app, Database const& db)
{
    if (!app.data_dir)
        return internal(app_handle_messages::unknown_path);
    UpdateRuntimeInfo info;
    info.app_version = app.version;
    info.schema_version = TRY(schema_version(db));
    info.journal = TRY(read_update_journal(*app.data_dir));
    return info;
}
