#include "update/journal.h"

#include "db/connection.h"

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

nlohmann::ordered_json to_json(UpdateJournal const& j)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["operationId"] = j.operation_id;
    out["sourceVersion"] = j.source_version;
    out["targetVersion"] = j.target_version;
    out["phase"] = j.phase;
    out["backupFile"] = j.backup_file;
    out["schemaVersion"] = j.schema_version;
    out["backupFormatVersion"] = j.backup_format_version;
    out["updatedAtEpoch"] = j.updated_at_epoch;
    out["errorMessage"] = j.error_message;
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

Result<std::string> read_whole_file(fs::path const& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno_error();
    std::string bytes;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            AppError error = errno_error();
            ::close(fd);
            return error;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// Creates or replaces the file with the bytes and flushes data and metadata
// to the disk before returning.
Result<void> write_file_synced(fs::path const& path, std::string_view bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno_error();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            AppError error = errno_error();
            ::close(fd);
            return error;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        AppError error = errno_error();
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0)
        return errno_error();
    return {};
}

// A rename or unlink is durable only once the folder holding the entry has
// been flushed too.
Result<void> sync_folder(fs::path const& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno_error();
    int rc = ::fsync(fd);
    AppError error = rc != 0 ? errno_error() : AppError{};
    ::close(fd);
    if (rc != 0)
        return error;
    return {};
}

Result<bool> file_exists(fs::path const& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    return errno_error();
}

// U+0000..U+001F and U+007F..U+009F.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

// Decodes one UTF-8 sequence at `i`; an invalid byte counts as one character
// of its own (the texts here come from valid JSON or the program itself).
char32_t next_code_point(std::string_view text, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return c;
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
    out += to_json(journal).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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

    std::string text;
    try {
        text = to_json(journal).dump(2);
    } catch (nlohmann::json::exception const& error) {
        return internal(std::string(update_messages::journal_write_failed) + error.what());
    }

    TRY(write_file_synced(temp_path, text));

    if (TRY(file_exists(path))) {
        auto old = read_whole_file(path);
        if (!old.is_error() && parse_update_journal(old.value()))
            TRY(write_file_synced(backup_path, old.value()));
        if (::unlink(path.c_str()) != 0)
            return errno_error();
        TRY(sync_folder(folder));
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
        std::string bytes = TRY(read_whole_file(candidate));
        if (auto journal = parse_update_journal(bytes))
            return std::optional<UpdateJournal>{std::move(*journal)};
    }
    return internal("Không thể đọc update journal " + path.string() + " và bản dự phòng.");
}

std::string clamp_error_message(std::string_view text)
{
    constexpr size_t limit = 1000;
    std::string kept;
    size_t count = 0;
    bool only_white_space = true;
    size_t i = 0;
    while (i < text.size() && count < limit) {
        size_t start = i;
        char32_t c = next_code_point(text, i);
        if (is_control(c))
            continue;
        kept.append(text.substr(start, i - start));
        ++count;
        if (!is_white_space(c))
            only_white_space = false;
    }
    if (only_white_space)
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
