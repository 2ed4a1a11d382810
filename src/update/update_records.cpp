/*
 * Writes the update commands' records as JSON; the preparation nests the journal through the
 * journal's own overload.
 */
#include "contract/encode.h"
#include "contract/json_writer.h"
#include "update/update_commands.h"

void serialize(UpdatePreflight const& record, JsonWriter& out)
{
    out.begin_object();
    // These keys repeat the names in UpdatePreflight::fields(), so a rename must be made in both
    // places.
    out.key("availableBytes");
    out.unsigned_integer(record.available_bytes);
    out.key("requiredBytes");
    out.unsigned_integer(record.required_bytes);
    out.end_object();
}

void serialize(UpdateJournal const& record, JsonWriter& out)
{
    std::string journal;
    serialize_update_journal(record, journal);
    // The text is already a JSON value, so it goes in unquoted.
    out.raw(journal);
}

void serialize(UpdatePreparation const& record, JsonWriter& out)
{
    out.begin_object();
    out.key("backup");
    serialize_backup_record(record.backup, out);
    out.key("journal");
    serialize(record.journal, out);
    out.end_object();
}
