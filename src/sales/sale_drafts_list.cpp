#include "db/connection.h"
#include "db/rows.h"
#include "sales/sales_commands.h"

namespace {

Result<SaleDraft> sale_draft_from_row(Statement const& row)
{
    SaleDraft draft;
    draft.id = TRY(row.text(0));
    draft.label = TRY(row.text(1));
    draft.customer_name = TRY(row.text(2));
    draft.customer_phone = TRY(row.text(3));
    draft.note = TRY(row.text(4));
    draft.payment_method = TRY(row.text(5));
    draft.cash_received = TRY(row.integer(6));
    return draft;
}

Result<SaleDraftItem> sale_draft_item_from_row(Statement const& row)
{
    return SaleDraftItem{TRY(row.integer(0)), TRY(row.integer(1)), TRY(row.integer(2))};
}

}

// The open orders in the order of their first save, each with its lines in
// the order of its last save. Reads only, without a transaction.
Result<std::vector<SaleDraft>> sale_drafts_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement drafts_query = TRY(Statement::prepare(conn.get(),
        "SELECT id, label, customer_name, customer_phone, note, payment_method, cash_received "
        "FROM sale_drafts ORDER BY created_at, id"));
    std::vector<SaleDraft> drafts = TRY(query_rows(drafts_query, sale_draft_from_row));
    Statement items_query = TRY(Statement::prepare(conn.get(),
        "SELECT product_id, quantity, unit_price FROM sale_draft_items WHERE draft_id = ?1 ORDER BY rowid"));
    for (SaleDraft& draft : drafts) {
        TRY(items_query.bind(1, std::string_view(draft.id)));
        draft.items = TRY(query_rows(items_query, sale_draft_item_from_row));
    }
    return drafts;
}
