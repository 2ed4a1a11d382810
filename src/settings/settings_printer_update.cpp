/*
 * Cleans the printer name and checks the paper width before any database work, then hands the
 * UPDATE to update_settings_row, which runs it in a transaction and returns the row read back.
 */
#include "lib/text.h"
#include "settings/settings_commands.h"
#include "settings/settings_messages.h"
#include "settings/settings_row.h"

Result<AppSettings> settings_printer_update(Database const& db, PrinterSettingsInput const& input)
{
    std::string printer = normalize_text(input.printer_name, limits::printer_name_chars);  // empty: none chosen
    // Compared as sent: "58 " is refused, not trimmed.
    if (input.paper_size != "58" && input.paper_size != "80")
        return validation(settings_messages::paper_size_invalid);

    // Capturing by reference holds because update_settings_row calls this before it returns.
    return update_settings_row(db, [&](Connection const& conn) -> Result<void> {
        Statement update = TRY(Statement::prepare(conn.get(), std::string("UPDATE app_settings SET printer_name = ?1, paper_size = ?2, "
            "updated_at = ") + settings_updated_at_sql + " WHERE id = 1"));
        TRY(update.bind_all(printer, input.paper_size));
        return update.exec();
    });
}
