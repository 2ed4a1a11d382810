#include "update/journal.h"

#include "contract/json_writer.h"
#include "db/connection.h"
#include "lib/files.h"
#include "lib/text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::array<char const*, 9> journal_keys = {
    "operationId", "sourceVersion", "targetVersion", "phase", "backupFile",
    "schemaVersion", "backupFormatVersion", "updatedAtEpoch", "errorMessage",
};

constexpr char const* journal_name = "update-journal.json";
constexpr char const* backup_name = "update-journal.json.bak";
constexpr char const* temp_name = "update-journal.json.tmp";

AppError errno_error()
{
    return app_error_from_io(std::error_code(errno, std::generic_category()));
}

// Calls member(key, write) for each member in the journal's order; write
// puts the member's value into a JsonWriter.
template<typename Member>
void for_each_member(UpdateJournal const& j, Member&& member)
{
    member("operationId", [&](JsonWriter& w) { w.text(j.operation_id); });
    member("sourceVersion", [&](JsonWriter& w) { w.text(j.source_version); });
    member("targetVersion", [&](JsonWriter& w) { w.text(j.target_version); });
    member("phase", [&](JsonWriter& w) { w.text(j.phase); });
    member("backupFile", [&](JsonWriter& w) { w.text(j.backup_file); });
    member("schemaVersion", [&](JsonWriter& w) { w.integer(j.schema_version); });
    member("backupFormatVersion", [&](JsonWriter& w) { w.unsigned_integer(j.backup_format_version); });
    member("updatedAtEpoch", [&](JsonWriter& w) { w.unsigned_integer(j.updated_at_epoch); });
    member("errorMessage", [&](JsonWriter& w) { w.text(j.error_message); });
}

// The file's form: one member per line, indented by two blanks.
Result<std::string> journal_file_text(UpdateJournal const& journal)
{
    std::string out = "{";
    std::optional<std::string> failure;
    bool first = true;
    for_each_member(journal, [&](std::string_view key, auto write) {
        JsonWriter value;
        write(value);
        if (value.failure() && !failure)
            failure = value.failure();
        out += first ? "\n  \"" : ",\n  \"";
        out += key;
        out += "\": ";
        out += value.buffer();
        first = false;
    });
    out += "\n}";
    if (failure)
        return internal(std::string(update_messages::journal_write_failed) + *failure);
    return out;
}

bool read_text(nlohmann::json const& value, std::string& out)
{
    if (!value.is_string())
        return false;
    out = value.get<std::string>();
    return true;
}

// Integers only: a number written with a fraction or an exponent is a float
// to the reader and is refused even when whole.
template<typename T>
bool read_integer(nlohmann::json const& value, T& out)
{
    if (value.is_number_unsigned()) {
        auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            return false;
        out = static_cast<T>(v);
        return true;
    }
    if (value.is_number_integer()) {
        auto v = value.get<int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (v < 0)
                return false;
        }
        out = static_cast<T>(v);
        return true;
    }
    return false;
}

bool read_field(size_t index, nlohmann::json const& value, UpdateJournal& j)
{
    switch (index) {
    case 0: return read_text(value, j.operation_id);
    case 1: return read_text(value, j.source_version);
    case 2: return read_text(value, j.target_version);
    case 3: return read_text(value, j.phase);
    case 4: return read_text(value, j.backup_file);
    case 5: return read_integer(value, j.schema_version);
    case 6: return read_integer(value, j.backup_format_version);
    case 7: return read_integer(value, j.updated_at_epoch);
    case 8: return read_text(value, j.error_message);
    }
    return false;
}

}  // namespace

fs::path update_journal_path(fs::path const& data_dir)
{
    return data_dir / "updates" / journal_name;
}

std::optional<UpdateJournal> parse_update_journal(std::string_view bytes)
{
    // The reader keeps the last of repeated keys; a repeated key must make
    // the file unreadable, so the top level's keys are watched as they pass.
    bool repeated_key = false;
    std::set<std::string> seen;
    auto watch = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1) {
            if (!seen.insert(parsed.get<std::string>()).second)
                repeated_key = true;
        }
        return true;
    };
    nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), watch, /*allow_exceptions=*/false);
    if (doc.is_discarded() || repeated_key)
        return std::nullopt;

    UpdateJournal journal;
    if (doc.is_array()) {
        if (doc.size() != journal_keys.size())
            return std::nullopt;
        for (size_t i = 0; i < journal_keys.size(); ++i)
            if (!read_field(i, doc[i], journal))
                return std::nullopt;
        return journal;
    }
    if (!doc.is_object())
        return std::nullopt;
    for (size_t i = 0; i < journal_keys.size(); ++i) {
        auto found = doc.find(journal_keys[i]);
        if (found == doc.end() || !read_field(i, *found, journal))
            return std::nullopt;
    }
    return journal;
}

void serialize_update_journal(UpdateJournal const& journal, std::string& out)
{
    JsonWriter writer;
    writer.begin_object();
    for_each_member(journal, [&](std::string_view key, auto write) {
        writer.key(key);
        write(writer);
    });
    writer.end_object();
    out += writer.buffer();  // a text that is not UTF-8 is written with U+FFFD in its place
}

// Crash safety, step by step (each step durable before the next starts):
//   a. the new journal goes to the temporary file, fsync'd: the journal is untouched;
//   b. a readable old journal is copied over the backup copy, fsync'd: the
//      journal is still untouched, a torn backup copy is never needed;
//   c. the journal is unlinked and the folder fsync'd: the backup copy (old) answers;
//   d. the temporary file is renamed to the journal and the folder fsync'd:
//      before the folder reaches the disk the rename either happened (new)
//      or not (backup copy, old).
Result<void> write_update_journal(fs::path const& data_dir, UpdateJournal const& journal)
{
    fs::path path = update_journal_path(data_dir);
    fs::path folder = path.parent_path();
    if (folder.empty())
        return internal(update_messages::journal_path_invalid);
    std::error_code ec;
    bool created = fs::create_directories(folder, ec);
    if (ec)
        return app_error_from_io(ec);
    if (created) {
        TRY(sync_folder(folder));
        TRY(sync_folder(folder.parent_path()));
    }
    fs::path temp_path = folder / temp_name;
    fs::path backup_path = folder / backup_name;

    std::string text = TRY(journal_file_text(journal));

    TRY(write_file_synced(temp_path, text, ExistingFile::Replace));

    if (TRY(file_exists(path))) {
        auto old = read_file(path);
        if (!old.is_error() && parse_update_journal(old.value()))
            TRY(write_file_synced(backup_path, old.value(), ExistingFile::Replace));
        TRY(remove_file_durably(path));
    }
    if (::rename(temp_path.c_str(), path.c_str()) != 0)
        return errno_error();
    TRY(sync_folder(folder));
    return {};
}

Result<std::optional<UpdateJournal>> read_update_journal(fs::path const& data_dir)
{
    fs::path path = update_journal_path(data_dir);
    fs::path backup_path = path.parent_path() / backup_name;
    bool journal_exists = TRY(file_exists(path));
    bool backup_exists = TRY(file_exists(backup_path));
    if (!journal_exists && !backup_exists)
        return std::optional<UpdateJournal>{};

    for (auto const& [candidate, exists] : {std::pair{path, journal_exists}, std::pair{backup_path, backup_exists}}) {
        if (!exists)
            continue;
        std::string bytes = TRY(read_file(candidate));
        if (auto journal = parse_update_journal(bytes))
            return std::optional<UpdateJournal>{std::move(*journal)};
    }
    return internal("Không thể đọc update journal " + path.string() + " và bản dự phòng.");
}

std::string clamp_error_message(std::string_view text)
{
    std::string kept = strip_control_chars(text, 1000);
    if (normalize_text(kept, 1).empty())  // nothing but white space
        return update_messages::install_failed_default;
    return kept;
}

uint64_t epoch_seconds_now()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0)
        return 0;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}
