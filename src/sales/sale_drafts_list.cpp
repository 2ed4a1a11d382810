#include "contract/record_rows.h"
#include "db/connection.h"
#include "db/rows.h"
#include "sales/sales_commands.h"
#include "sales/sales_selects.h"

// The open orders in the order of their first save, each with its lines in
// the order of its last save. Reads only, without a transaction.
Result<std::vector<SaleDraft>> sale_drafts_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement drafts_query = TRY(Statement::prepare(conn.get(), sales_selects::drafts));
    std::vector<SaleDraft> drafts = TRY(query_rows(drafts_query, record_from_row<SaleDraft>));
    Statement items_query = TRY(Statement::prepare(conn.get(), sales_selects::draft_items));
    for (SaleDraft& draft : drafts) {
        TRY(items_query.bind(1, std::string_view(draft.id)));
        draft.items = TRY(query_rows(items_query, record_from_row<SaleDraftItem>));
    }
    return drafts;
}
