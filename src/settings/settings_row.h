// The one settings row as the four commands read it, and the shared form of
// the three update transactions.
#pragma once

#include "db/connection.h"
#include "db/database.h"
#include "lib/error.h"
#include "settings/settings_contract.h"

#include <functional>
#include <string_view>

// The row with id 1, its columns named and ordered as AppSettings' field
// table (contract/record_rows.h).
inline constexpr std::string_view settings_select
    = "SELECT store_name, store_phone, store_address, printer_name, paper_size, bank_name, account_number,\n"
      "       account_holder, qr_image_mime_type, COALESCE(qr_image, X'') AS qr_image_bytes, updated_at\n"
      "  FROM app_settings WHERE id = 1";

// The row with id 1; no row, or a column of another type, is a database error.
Result<AppSettings> query_settings_row(Connection const& conn);

// Update guard, open, BEGIN IMMEDIATE, `write` (binds and runs the UPDATE),
// the row read back inside the transaction, COMMIT. The answer is exactly
// what was committed.
Result<AppSettings> update_settings_row(Database const& db, std::function<Result<void>(Connection const&)> const& write);

// The local time of a change, as every update stores it in updated_at.
inline constexpr char const* settings_updated_at_sql = "strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')";
