#include "update/journal.h"

#include "contract/encode.h"
#include "contract/json_writer.h"
#include "db/connection.h"
#include "lib/files.h"
#include "lib/message_template.h"
#include "lib/text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char const* journal_name = "update-journal.json";
constexpr char const* backup_name = "update-journal.json.bak";
constexpr char const* temp_name = "update-journal.json.tmp";
// A journal is a few hundred bytes (its texts are cut to 1000 characters);
// anything much larger in its place is not one, and is not read into memory.
constexpr uint64_t journal_max_bytes = 1 << 20;

// The file's form: one member per line, indented by two blanks.
Result<std::string> journal_file_text(UpdateJournal const& journal)
{
    static constexpr auto table = UpdateJournal::fields();
    std::string out = "{";
    std::optional<std::string> failure;
    bool first = true;
    auto member = [&](auto const& field) {
        JsonWriter value;
        encode_detail::write_member_value(journal, field, value);
        if (value.failure() && !failure)
            failure = value.failure();
        out += first ? "\n  \"" : ",\n  \"";
        out += field.key;
        out += "\": ";
        out += value.buffer();
        first = false;
    };
    std::apply([&](auto const&... field) { (member(field), ...); }, table.members);
    out += "\n}";
    if (failure)
        return internal(std::string(update_messages::journal_write_failed) + *failure);
    return out;
}

bool read_value(nlohmann::json const& value, std::string& out)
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

template<typename T>
bool read_value(nlohmann::json const& value, T& out)
    requires std::is_integral_v<T>
{
    return read_integer(value, out);
}

// Reads the journal's members in their table's order: by position from an
// array of exactly as many values, by key from an object.
bool read_members(nlohmann::json const& doc, UpdateJournal& journal)
{
    static constexpr auto table = UpdateJournal::fields();
    if (doc.is_array()) {
        if (doc.size() != table.count)
            return false;
        size_t index = 0;
        auto read = [&]<auto Member>(Field<Member> const&) { return read_value(doc[index++], journal.*Member); };
        return std::apply([&](auto const&... field) { return (read(field) && ...); }, table.members);
    }
    if (!doc.is_object())
        return false;
    auto read = [&]<auto Member>(Field<Member> const& field) {
        auto found = doc.find(std::string(field.key));
        return found != doc.end() && read_value(*found, journal.*Member);
    };
    return std::apply([&](auto const&... field) { return (read(field) && ...); }, table.members);
}

}  // namespace

fs::path update_journal_path(fs::path const& data_dir)
{
    return data_dir / "updates" / journal_name;
}

std::optional<UpdateJournal> parse_update_journal(std::string_view bytes)
{
    // Only white space may stand around the one value. The JSON reader
    // takes a NUL byte for the end of its input and skips a byte-order mark,
    // so "{...}\0junk" and a marked file would pass it; a NUL can stand
    // nowhere in a JSON text (inside a string it must be escaped).
    if (bytes.find('\0') != std::string_view::npos || bytes.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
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
    if (!read_members(doc, journal))
        return std::nullopt;
    return journal;
}

void serialize_update_journal(UpdateJournal const& journal, std::string& out)
{
    JsonWriter writer;
    write_described(journal, writer);
    out += writer.buffer();  // a text that is not UTF-8 is written with U+FFFD in its place
}

void serialize(UpdateJournal const& journal, JsonWriter& out)
{
    std::string text;
    serialize_update_journal(journal, text);
    out.raw(text);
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
    TRY(create_folders_synced(folder));
    fs::path temp_path = folder / temp_name;
    fs::path backup_path = folder / backup_name;

    std::string text = TRY(journal_file_text(journal));

    TRY(write_file_synced(temp_path, text, ExistingFile::Replace));

    if (TRY(file_exists(path))) {
        auto old = read_file(path, journal_max_bytes);
        if (!old.is_error() && parse_update_journal(old.value()))
            TRY(write_file_synced(backup_path, old.value(), ExistingFile::Replace));
        TRY(remove_file_durably(path));
    }
    TRY(rename_file(temp_path, path));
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
        std::string bytes = TRY(read_file(candidate, journal_max_bytes));
        if (auto journal = parse_update_journal(bytes))
            return std::optional<UpdateJournal>{std::move(*journal)};
    }
    return internal(fill_template(update_messages::journal_unreadable_template, {path.string()}));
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
