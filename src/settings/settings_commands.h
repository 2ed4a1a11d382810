// The shop's settings: one row of app_settings (id 1), read whole by
// settings_get and rewritten one group of columns at a time by the three
// update commands, each of which answers with the whole row as committed.
#pragma once

#include "db/database.h"
#include "lib/error.h"
#include "settings/settings_contract.h"

Result<AppSettings> settings_get(Database const& db);
Result<AppSettings> settings_store_update(Database const& db, StoreSettingsInput const& input);
Result<AppSettings> settings_printer_update(Database const& db, PrinterSettingsInput const& input);
Result<AppSettings> settings_qr_update(Database const& db, QrSettingsInput const& input);
