// The update journal: one small JSON file beside the database that records
// the update operation in progress or last attempted, so that the next start
// of the program can tell which side of an update it is on.
//
// Files, all in <data>/updates:
//   update-journal.json      the current journal
//   update-journal.json.bak  the previous journal that could be read back
//   update-journal.json.tmp  the new journal while it is being written
//
// Invariant: after a crash or power cut at any point of a write, the reader
// finds either the old or the new journal (in the journal file or, while it
// is being replaced, in the backup copy). See write_update_journal.
#pragma once

#include "contract/fields.h"
#include "lib/error.h"
#include "update/update_messages.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct UpdateJournal {
    std::string operation_id;
    std::string source_version;
    std::string target_version;
    std::string phase;  // free text; the six names below are the ones the program writes
    std::string backup_file;
    int64_t schema_version = 0;
    uint32_t backup_format_version = 1;
    uint64_t updated_at_epoch = 0;
    std::string error_message;

    bool operator==(UpdateJournal const&) const = default;

    static constexpr auto fields()
    {
        using T = UpdateJournal;
        return field_table("UpdateJournal", field<&T::operation_id>("operationId"),
                           field<&T::source_version>("sourceVersion"), field<&T::target_version>("targetVersion"),
                           field<&T::phase>("phase"), field<&T::backup_file>("backupFile"),
                           field<&T::schema_version>("schemaVersion"),
                           field<&T::backup_format_version>("backupFormatVersion"),
                           field<&T::updated_at_epoch>("updatedAtEpoch"), field<&T::error_message>("errorMessage"));
    }
};

namespace update_phase {
inline constexpr std::string_view backup_verified = "backup_verified";
inline constexpr std::string_view install_requested = "install_requested";
inline constexpr std::string_view migrating = "migrating";
inline constexpr std::string_view successful = "successful";
inline constexpr std::string_view failed = "failed";
inline constexpr std::string_view recovery_required = "recovery_required";
}

std::filesystem::path update_journal_path(std::filesystem::path const& data_dir);

// None when neither the journal nor its backup copy exists.
Result<std::optional<UpdateJournal>> read_update_journal(std::filesystem::path const& data_dir);
Result<void> write_update_journal(std::filesystem::path const& data_dir, UpdateJournal const& journal);

// None: unreadable. Accepts an object with all nine keys (any order, unknown
// keys skipped, no key twice) or an array of the nine values in field order.
std::optional<UpdateJournal> parse_update_journal(std::string_view bytes);

// The compact form that the update commands return.
void serialize_update_journal(UpdateJournal const& journal, std::string& out);
class JsonWriter;
// The journal inside a reply, in that form: a text that is not UTF-8 is
// written with U+FFFD rather than failing the reply.
void serialize(UpdateJournal const& journal, JsonWriter& out);

// The first 1000 characters that are not control characters; the default
// text when nothing but white space is left.
std::string clamp_error_message(std::string_view text);

uint64_t epoch_seconds_now();
