/*
 * Gives backup files that sit in the backups folder without a restorable history row a row of
 * their own. A folder scan keeps regular files whose names parse as one of the program's backup
 * forms and sorts them by age. Each is then put through tests of rising cost: a history lookup, a
 * look at side files and header, and full verification. Survivors are inserted by a statement that
 * repeats the history lookup itself. Trouble with one file does not stop the others; database
 * errors are held back until the loop ends.
 */
#include "today/backup_adoption.h"

#include "db/connection.h"
#include "lib/files.h"
#include "lib/text.h"
#include "today/backup_files.h"
#include "today/today_selects.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// True for empty text, so callers must fix the length themselves, as the slices in
// backup_operation_of do.
bool all_of_class(std::string_view text, bool (*member)(char))
{
    return std::all_of(text.begin(), text.end(), member);
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

struct Candidate {
    fs::path file;
    std::string file_name;
    BackupOperation operation = BackupOperation::Backup;
    // Milliseconds since the Unix epoch; serves as sort key and as source of the row's created_at.
    int64_t modified_ms = 0;
};

int64_t modified_ms(fs::file_time_type time)
{
    auto since = std::chrono::file_clock::to_sys(time).time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

// The folder's files of our name form, oldest first; links and folders are
// left alone.
std::vector<Candidate> candidates_in(fs::path const& folder)
{
    std::vector<Candidate> found;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    // A missing or unreadable folder counts as empty, so adoption then ends without opening the
    // database.
    if (error)
        return found;
    for (fs::directory_iterator end; entries != end; entries.increment(error)) {
        if (error)
            break;
        std::string name = entries->path().filename().string();
        auto operation = backup_operation_of(name);
        std::error_code status_error;
        // is_regular_file follows links, so a link to a regular file passes it; only the
        // is_symlink test keeps it out.
        if (!operation || !entries->is_regular_file(status_error) || entries->is_symlink(status_error))
            continue;
        auto time = entries->last_write_time(status_error);
        if (status_error)
            continue;
        found.push_back({entries->path(), std::move(name), *operation, modified_ms(time)});
    }
    std::sort(found.begin(), found.end(), [](Candidate const& a, Candidate const& b) {
        // The name breaks ties, so files with equal times are still inserted in a fixed order.
        return a.modified_ms != b.modified_ms ? a.modified_ms < b.modified_ms : a.file_name < b.file_name;
    });
    return found;
}

// The copies VACUUM INTO writes are SQLite files in rollback-journal mode
// with no side file. Anything else is not looked into: opening a WAL file,
// even read-only, would create its "-wal" and "-shm" beside it.
bool looks_like_our_copy(fs::path const& file)
{
    std::error_code error;
    // A side file whose existence cannot be determined counts as present, and the copy is refused.
    for (char const* side : {"-wal", "-shm", "-journal"})
        if (fs::exists(fs::path(file.native() + side), error) || error)
            return false;
    auto read = read_file_prefix(file, 100);
    if (read.is_error())
        return false;
    std::string const& header = read.value();
    // The explicit length 16 keeps the signature's closing zero byte in the comparison. Bytes 18
    // and 19 are SQLite's write and read format versions: 1 means rollback journal, 2 means WAL.
    return header.size() == 100 && header.starts_with(std::string_view("SQLite format 3\0", 16)) && header[18] == 1
        && header[19] == 1;
}

// A row the restore screens list for the file named ?1.
#define RESTORABLE_ROW_OF_FILE \
    "SELECT 1 FROM backup_history WHERE file_name = ?1 AND status = 'success' " \
    "AND operation IN ('backup', 'safety_backup', 'before_update')"

Result<bool> has_restorable_row(Connection const& conn, std::string_view file_name)
{
    Statement query = TRY(Statement::prepare(conn.get(), RESTORABLE_ROW_OF_FILE " LIMIT 1"));
    TRY(query.bind(1, file_name));
    return query.step();
}

// One statement, so the check and the insert cannot be split by another writer.
Result<std::optional<BackupRecord>> insert_adopted_row(Connection const& conn, Candidate const& candidate)
{
    // Dividing by 1000.0 keeps the milliseconds, which integer division would drop: 1700000000123
    // becomes 1700000000.123, and %f prints the seconds with three decimals.
    Statement insert = TRY(Statement::prepare(conn.get(),
        "INSERT INTO backup_history(file_name, location, status, operation, error_message, created_at) "
        "SELECT ?1, ?2, 'success', ?3, '', strftime('%Y-%m-%dT%H:%M:%f', ?4 / 1000.0, 'unixepoch', 'localtime') "
        "WHERE NOT EXISTS (" RESTORABLE_ROW_OF_FILE ")"));
    TRY(insert.bind_all(candidate.file_name, to_valid_utf8(candidate.file.native()), backup_operation_word(candidate.operation),
                        candidate.modified_ms));
    TRY(insert.exec());
    // No change means a restorable row appeared since the first lookup. Returning here matters
    // because last_insert_rowid would not belong to this file.
    if (conn.changes() == 0)
        return std::optional<BackupRecord>{};
    return std::optional<BackupRecord>{TRY(query_backup_by_id(conn, conn.last_insert_rowid()))};
}

#undef RESTORABLE_ROW_OF_FILE

}  // namespace

std::optional<BackupOperation> backup_operation_of(std::string_view name)
{
    constexpr std::string_view extension = ".sqlite3";
    // "-YYYYMMDD-HHMMSS-xxxxxxxx" before the extension.
    constexpr size_t tail = 1 + 8 + 1 + 6 + 1 + 8;
    // Tail is 25 and the extension 8, so a name needs at least 34 characters; this also keeps the
    // subtractions below from wrapping around.
    if (name.size() <= extension.size() + tail || !name.ends_with(extension))
        return std::nullopt;
    std::string_view stem = name.substr(0, name.size() - extension.size());
    std::string_view end = stem.substr(stem.size() - tail);
    if (end[0] != '-' || end[9] != '-' || end[16] != '-' || !all_of_class(end.substr(1, 8), is_digit)
        || !all_of_class(end.substr(10, 6), is_digit) || !all_of_class(end.substr(17, 8), is_lower_hex))
        return std::nullopt;
    std::string_view prefix = stem.substr(0, stem.size() - tail);
    if (prefix == backup_name_prefix)
        return BackupOperation::Backup;
    if (prefix == safety_backup_name_prefix)
        return BackupOperation::SafetyBackup;
    if (prefix.starts_with(update_backup_name_prefix)) {
        std::string_view versions = prefix.substr(update_backup_name_prefix.size());
        size_t between = versions.find(update_versions_separator);
        // Both versions must be non-empty: "1.2.0-sang-1.3.0" has the separator at 5, and 5 + 6 <
        // 16 leaves a target.
        if (between != std::string_view::npos && between > 0 && between + update_versions_separator.size() < versions.size())
            return BackupOperation::BeforeUpdate;
    }
    return std::nullopt;
}

Result<std::vector<BackupRecord>> adopt_unlisted_backups(Database const& db)
{
    std::vector<BackupRecord> adopted;
    std::vector<Candidate> candidates = candidates_in(db.backups_dir);
    if (candidates.empty())
        return adopted;
    Connection conn = TRY(open_connection(db.database_path));
    std::optional<AppError> first_failure;
    for (Candidate const& candidate : candidates) {
        auto listed = has_restorable_row(conn, candidate.file_name);
        if (listed.is_error()) {
            // value_or keeps the earliest error; later ones are dropped.
            first_failure = first_failure.value_or(listed.error());
            continue;
        }
        if (listed.value() || !looks_like_our_copy(candidate.file))
            continue;
        // The check a new copy gets; a file that fails it stays unlisted
        // and untouched, and the start says why.
        if (auto verified = verify_backup_file(candidate.file); verified.is_error()) {
            std::cerr << "Backup not listed: " << candidate.file_name << ": " << verified.error().message << "\n";
            continue;
        }
        auto row = insert_adopted_row(conn, candidate);
        if (row.is_error())
            first_failure = first_failure.value_or(row.error());
        else if (row.value())
            adopted.push_back(std::move(*row.value()));
    }
    // Rows inserted before or after the failure stay in the history, though the caller gets only
    // the error; the next run finds them listed.
    if (first_failure)
        return internal(first_failure->message);
    return adopted;
}
