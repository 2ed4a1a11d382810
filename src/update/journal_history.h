// One row of software_update_history per finished update attempt.
#pragma once

#include "db/database.h"
#include "update/journal.h"

#include <string_view>

// Never consults update_preparing: the failure row must be written while the
// flag is still set.
Result<void> record_software_update(Database const& db, UpdateJournal const& journal, std::string_view status,
    std::string_view error_message);
