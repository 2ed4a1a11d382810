#include "contract/record_rows.h"
#include "db/connection.h"
#include "db/rows.h"
#include "lib/text.h"
#include "sales/sale_checks.h"
#include "sales/sales_commands.h"
#include "sales/sales_messages.h"
#include "sales/sales_selects.h"

// The newest history_rows_max (500) sales of a range of local dates, optionally narrowed by a
// plain substring of the code or the customer's name (lower() folds ASCII
// letters only, so letters with diacritics match in their own case).
Result<std::vector<SaleOrderSummary>> sales_history_list(Database const& db, SaleHistoryFilter const& filter)
{
    std::string from = TRY(check_lookup_date(filter.from_date));
    std::string to = TRY(check_lookup_date(filter.to_date));
    if (from > to)
        return validation(sales_messages::date_range_reversed);
    std::string keyword = clean_text(filter.keyword, limits::history_keyword_chars);

    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(), sales_selects::history));
    TRY(query.bind_all(from, to, keyword, static_cast<int64_t>(limits::history_rows_max)));
    return query_rows(query, record_from_row<SaleOrderSummary>);
}
