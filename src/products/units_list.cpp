#include "db/connection.h"
#include "db/rows.h"
#include "products/catalogue_commands.h"

// Every unit name in the order the units were added; reads only.
Result<std::vector<std::string>> units_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT name FROM units ORDER BY rowid"));
    return query_rows(query, [](Statement const& row) { return row.text(0); });
}
