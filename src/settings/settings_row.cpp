#include "settings/settings_row.h"

Result<AppSettings> query_settings_row(Connection const& conn)
{
    Statement query = TRY(Statement::prepare(conn,
        "SELECT store_name, store_phone, store_address, printer_name, paper_size, bank_name, account_number,\n"
        "       account_holder, qr_image_mime_type, COALESCE(qr_image, X''), updated_at\n"
        "  FROM app_settings WHERE id = 1"));
    if (!TRY(query.step()))
        return internal("Query returned no rows");
    AppSettings row;
    row.store_name = TRY(query.text(0));
    row.store_phone = TRY(query.text(1));
    row.store_address = TRY(query.text(2));
    row.printer_name = TRY(query.text(3));
    row.paper_size = TRY(query.text(4));
    row.bank_name = TRY(query.text(5));
    row.account_number = TRY(query.text(6));
    row.account_holder = TRY(query.text(7));
    row.qr_image_mime_type = TRY(query.text(8));
    row.qr_image_bytes = TRY(query.blob(9));
    row.updated_at = TRY(query.text(10));
    return row;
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
