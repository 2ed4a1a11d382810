#include "today/backup_commands.h"

#include "today/backup_files.h"

Result<std::vector<BackupRecord>> backups_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    return list_backups(conn, 100);
}

Result<BackupRecord> backup_create(Database const& db)
{
    // No update guard here: create_backup applies its own rule to the flag.
    return create_backup(db, BackupOperation::Backup, std::nullopt);
}
