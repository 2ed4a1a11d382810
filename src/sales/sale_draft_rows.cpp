/*
 * Deletes open orders and keeps a process-wide list, in memory, of when closed ones were first
 * saved. The delete command adds an entry after its commit; a save reads it before its transaction
 * and drops it after its commit, so a failed save can still be retried with the old time. One
 * mutex guards the list.
 */
#include "sales/sale_draft_rows.h"

#include "db/connection.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace {

struct ClosedDraft {
    std::filesystem::path database;
    std::string id;
    std::string created_at;
};

// More than a page's undo stack can bring back.
constexpr size_t closed_drafts_kept = 64;

struct ClosedDrafts {
    std::mutex mutex;
    std::deque<ClosedDraft> drafts;  // oldest first

    // Takes no lock: the caller holds `mutex` during the search and while it uses the iterator.
    auto find(std::filesystem::path const& database, std::string_view draft_id)
    {
        return std::find_if(drafts.begin(), drafts.end(),
            [&](ClosedDraft const& d) { return d.id == draft_id && d.database == database; });
    }
};

ClosedDrafts& closed_drafts()
{
    static ClosedDrafts closed;
    return closed;
}

}

Result<int64_t> delete_sale_draft(Connection const& conn, std::string_view draft_id)
{
    Statement remove = TRY(Statement::prepare(conn.get(), "DELETE FROM sale_drafts WHERE id = ?1"));
    TRY(remove.bind(1, draft_id));
    TRY(remove.exec());
    return conn.changes();
}

void remember_closed_draft(std::filesystem::path const& database, std::string_view draft_id, std::string created_at)
{
    ClosedDrafts& closed = closed_drafts();
    std::lock_guard lock(closed.mutex);
    // Dropping the old entry keeps one per database and id, and puts a repeated close at the
    // newest end, last to be pushed out.
    if (auto found = closed.find(database, draft_id); found != closed.drafts.end())
        closed.drafts.erase(found);
    closed.drafts.push_back({database, std::string(draft_id), std::move(created_at)});
    if (closed.drafts.size() > closed_drafts_kept)
        closed.drafts.pop_front();
}

std::optional<std::string> closed_draft_created_at(std::filesystem::path const& database, std::string_view draft_id)
{
    ClosedDrafts& closed = closed_drafts();
    std::lock_guard lock(closed.mutex);
    auto found = closed.find(database, draft_id);
    if (found == closed.drafts.end())
        return std::nullopt;
    // Copied while the lock is still held.
    return found->created_at;
}

void forget_closed_draft(std::filesystem::path const& database, std::string_view draft_id)
{
    ClosedDrafts& closed = closed_drafts();
    std::lock_guard lock(closed.mutex);
    if (auto found = closed.find(database, draft_id); found != closed.drafts.end())
        closed.drafts.erase(found);
}
