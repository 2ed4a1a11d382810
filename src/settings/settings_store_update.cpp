/*
 * Cleans the shop's name, phone and address, refuses an empty name, and writes the three columns
 * through update_settings_row.
 */
#include "lib/text.h"
#include "settings/settings_commands.h"
#include "settings/settings_messages.h"
#include "settings/settings_row.h"
#include "settings/settings_text.h"

namespace {

// The non-empty lines joined with line feeds, then cut to the column's limit.
std::string clean_address(std::string_view raw)
{
    std::string joined;
    for (std::string const& line : normalize_text_lines(raw)) {
        // Tested before the line is added, so the text never starts with a line feed.
        if (!joined.empty())
            joined += '\n';
        joined += line;
    }
    // The line feeds count towards the limit: with 500, lines of 300 and 250 characters keep the
    // first line, the line feed and 199 characters of the second.
    return first_chars(joined, limits::store_address_chars);
}

}

Result<AppSettings> settings_store_update(Database const& db, StoreSettingsInput const& input)
{
    std::string name = normalize_text(input.store_name, limits::store_name_chars);
    std::string phone = normalize_text(input.store_phone, limits::store_phone_chars);
    std::string address = clean_address(input.store_address);
    if (name.empty())
        return validation(settings_messages::store_name_required);

    return update_settings_row(db, [&](Connection const& conn) -> Result<void> {
        Statement update = TRY(Statement::prepare(conn.get(), std::string("UPDATE app_settings SET store_name = ?1, store_phone = ?2, "
            "store_address = ?3, updated_at = ") + settings_updated_at_sql + " WHERE id = 1"));
        TRY(update.bind_all(name, phone, address));
        return update.exec();
    });
}
