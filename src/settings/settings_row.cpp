#include "settings/settings_row.h"

#include "contract/record_rows.h"

Result<AppSettings> query_settings_row(Connection const& conn)
{
    Statement query = TRY(Statement::prepare(conn.get(), settings_select));
    if (!TRY(query.step()))
        return internal("Query returned no rows");
    return record_from_row<AppSettings>(query);
}

Result<AppSettings> update_settings_row(Database const& db, std::function<Result<void>(Connection const&)> const& write)
{
    TRY(check_update_guard(db));
    Connection conn = TRY(open_connection(db.database_path));  // declared first, so it closes last
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    TRY(write(conn));
    AppSettings stored = TRY(query_settings_row(conn));
    TRY(tx.commit());
    return stored;
}
