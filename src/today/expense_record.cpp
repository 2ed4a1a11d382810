/*
 * Reads one day's expenses through a prepared query with the day bound as parameter 1; a failed
 * prepare or bind becomes an internal error carrying the original message.
 */
#include "today/today_commands.h"

#include "contract/record_rows.h"
#include "db/rows.h"
#include "today/today_selects.h"

Result<std::vector<Expense>> list_today_expenses(Connection const& conn, std::string_view day)
{
    auto prepared = Statement::prepare(conn.get(), today_selects::expenses_of_day);
    if (prepared.is_error())
        return internal(prepared.error().message);
    Statement query = prepared.release_value();
    if (auto bound = query.bind(1, day); bound.is_error())
        return internal(bound.error().message);
    return query_rows(query, record_from_row<Expense>);
}
