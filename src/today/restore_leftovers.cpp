/*
 * Recognises temporary files by name and deletes them from the data and backups folders. Each
 * folder is scanned with its own name test, which first drops a SQLite side-file suffix so that a
 * database and its side files match alike. Names that could not be deleted gather in one shared
 * list, which is returned to the caller.
 */
#include "today/restore_leftovers.h"

#include "lib/files.h"

#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The name without a trailing SQLite side-file suffix.
std::string_view without_side_suffix(std::string_view name)
{
    // At most one suffix is cut: "restore-1.tmp-wal" becomes "restore-1.tmp", while a name that is
    // only "-wal" stays whole.
    for (std::string_view suffix : {"-wal", "-shm", "-journal"})
        if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
            return name.substr(0, name.size() - suffix.size());
    return name;
}

bool ends_with(std::string_view text, std::string_view suffix)
{
    // Without the size check the subtraction would wrap around for a short text and substr would
    // throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void remove_matching(fs::path const& folder, bool (*matches)(std::string const&), std::vector<std::string>& kept)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    // A folder that cannot be opened adds nothing to the list.
    if (error)
        return;
    for (fs::directory_iterator end; entries != end; entries.increment(error)) {
        if (error)
            return;
        std::string name = entries->path().filename().string();
        if (!matches(name) || !entries->is_regular_file(error))
            continue;
        if (remove_file(entries->path()).is_error())
            kept.push_back(name);
    }
}

}

std::filesystem::path backup_temporary_path(std::filesystem::path const& backup_file)
{
    return std::filesystem::path(backup_file.native() + ".tmp");
}

bool is_restore_leftover(std::string const& file_name)
{
    std::string_view name = without_side_suffix(file_name);
    return (starts_with(name, "restore-") || starts_with(name, "before-restore-")) && ends_with(name, ".tmp");
}

bool is_backup_leftover(std::string const& file_name)
{
    std::string_view name = without_side_suffix(file_name);
    // Fits what backup_temporary_path builds only for backups named "velm-" up to ".sqlite3";
    // changing either pattern means changing both.
    return starts_with(name, "velm-") && ends_with(name, ".sqlite3.tmp");
}

std::vector<std::string> remove_interrupted_leftovers(fs::path const& data_dir, fs::path const& backups_dir)
{
    std::vector<std::string> kept;
    remove_matching(data_dir, is_restore_leftover, kept);
    remove_matching(backups_dir, is_backup_leftover, kept);
    return kept;
}
