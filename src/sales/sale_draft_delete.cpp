#include "db/connection.h"
#include "sales/sale_checks.h"
#include "sales/sale_draft_rows.h"
#include "sales/sales_commands.h"

// Closes an open order; an id that was never saved is no error.
Result<void> sale_draft_delete(Database const& db, DraftIdArg const& raw_draft_id)
{
    std::string draft_id = TRY(check_draft_id(raw_draft_id.value));
    TRY(check_update_guard(db));

    Connection conn = TRY(open_connection(db.database_path));
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    TRY(delete_sale_draft(conn, draft_id));
    return tx.commit();
}
