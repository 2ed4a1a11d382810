#include "update/update_commands.h"

// Before a download: room for the package in the data folder's volume.
Result<UpdatePreflight> update_preflight_download(AppHandle const& app)
{
    if (!app.data_dir)
        return internal(app_handle_messages::unknown_path);
    return check_free_space(*app.data_dir, limits::update_download_required_bytes);
}
