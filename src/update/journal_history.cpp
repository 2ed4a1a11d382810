/*
 * Appends one row to software_update_history through its own connection and immediate write
 * transaction; a failing step returns early, before the commit.
 */
#include "update/journal_history.h"

#include "db/connection.h"

Result<void> record_software_update(Database const& db, UpdateJournal const& journal, std::string_view status,
    std::string_view error_message)
{
    Connection conn = TRY(open_connection(db.database_path));  // declared first, so it closes last
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    Statement insert = TRY(Statement::prepare(conn.get(),
        "INSERT INTO software_update_history\n"
        "                (source_version, target_version, status, backup_file, error_message)\n"
        "             VALUES (?1, ?2, ?3, ?4, ?5)"));
    // The order must match ?1 to ?5. Status and error text come from the arguments, not from the
    // journal's own phase and error_message.
    TRY(insert.bind_all(journal.source_version, journal.target_version, status, journal.backup_file, error_message));
    TRY(insert.exec());
    TRY(tx.commit());
    return {};
}
