// The update-preparation flag as a test sets it: the state every write
// command must refuse with the guard's Conflict (see the guard matrix in
// tests/app/update_guard_matrix_test.cpp).
#pragma once

#include "db/database.h"

inline void set_update_preparing(Database const& db, bool preparing = true)
{
    db.update_preparing->store(preparing);
}
