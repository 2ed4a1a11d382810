// The one settings row as the four commands read it, and the shared form of
// the three update transactions.
#pragma once

#include "db/connection.h"
#include "db/database.h"
#include "lib/error.h"
#include "settings/settings_contract.h"

#include <functional>

// The row with id 1; no row, or a column of another type, is a database error.
Result<AppSettings> query_settings_row(Connection const& conn);

// Update guard, open, BEGIN IMMEDIATE, `write` (binds and runs the UPDATE),
// the row read back inside the transaction, COMMIT. The answer is exactly
// what was committed.
Result<AppSettings> update_settings_row(Database const& db, std::function<Result<void>(Connection const&)> const& write);

// The local time of a change, as every update stores it in updated_at.
inline constexpr char const* settings_updated_at_sql = "strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')";
