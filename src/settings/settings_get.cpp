#include "db/connection.h"
#include "settings/settings_commands.h"
#include "settings/settings_row.h"

// Reads only: no transaction and no update guard.
Result<AppSettings> settings_get(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    return query_settings_row(conn);
}
