#include "update/update_runtime_info.h"

#include "contract/json_writer.h"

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

void serialize(UpdateRuntimeInfo const& info, JsonWriter& out)
{
    out.begin_object();
    out.key("appVersion");
    out.text(info.app_version);
    out.key("schemaVersion");
    out.integer(info.schema_version);
    out.key("journal");
    if (info.journal) {
        std::string journal;
        serialize_update_journal(*info.journal, journal);
        out.raw(journal);
    } else {
        out.null();
    }
    out.end_object();
}
