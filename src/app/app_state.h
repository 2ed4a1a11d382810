// The shell's state registry as the program uses it: exactly one Database,
// registered by the setup hook and never removed.
#pragma once

#include "db/database.h"
#include "lib/app_handle.h"

#include <memory>
#include <mutex>

class AppState {
public:
    // False when a Database is already registered: the new one is dropped, the old one stays.
    bool register_database(Database db)
    {
        std::lock_guard lock(m_mutex);
        if (m_database)
            return false;
        m_database = std::make_shared<Database const>(std::move(db));
        return true;
    }

    // The lock is held for the lookup only, never while a command runs.
    std::shared_ptr<Database const> database() const
    {
        std::lock_guard lock(m_mutex);
        return m_database;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Database const> m_database;
};

