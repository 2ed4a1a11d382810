#include "db/connection.h"
#include "sales/sale_checks.h"
#include "sales/sale_draft_rows.h"
#include "sales/sales_commands.h"

// Closes an open order; an id that was never saved is no error. The time of
// its first save is remembered, for a save after an undo of the close.
Result<void> sale_draft_delete(Database const& db, DraftIdArg const& raw_draft_id)
{
    std::string draft_id = TRY(check_draft_id(raw_draft_id.value));
    TRY(check_update_guard(db));

    Connection conn = TRY(open_connection(db.database_path));
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    std::optional<std::string> created_at;
    {
        Statement read = TRY(Statement::prepare(conn.get(), "SELECT created_at FROM sale_drafts WHERE id = ?1"));
        TRY(read.bind(1, std::string_view(draft_id)));
        if (TRY(read.step()))
            created_at = TRY(read.text(0));
    }
    TRY(delete_sale_draft(conn, draft_id));
    TRY(tx.commit());
    if (created_at)
        remember_closed_draft(db.database_path, draft_id, std::move(*created_at));
    return {};
}
