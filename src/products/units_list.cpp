#include "db/connection.h"
#include "products/catalogue_commands.h"

// Every unit name in the order the units were added; reads only.
Result<std::vector<std::string>> units_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT name FROM units ORDER BY rowid"));
    std::vector<std::string> names;
    while (TRY(query.step()))
        names.push_back(TRY(query.text(0)));
    return names;
}
