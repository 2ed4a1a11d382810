#include "sales/sale_draft_rows.h"

#include "db/connection.h"

Result<int64_t> delete_sale_draft(Connection const& conn, std::string_view draft_id)
{
    Statement remove = TRY(Statement::prepare(conn.get(), "DELETE FROM sale_drafts WHERE id = ?1"));
    TRY(remove.bind(1, draft_id));
    TRY(remove.exec());
    return conn.changes();
}
