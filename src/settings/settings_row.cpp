#include "settings/settings_row.h"

#include "contract/record_rows.h"
#include "lib/picture_size.h"

Result<AppSettings> query_settings_row(Connection const& conn)
{
    Statement query = TRY(Statement::prepare(conn.get(), settings_select));
    if (!TRY(query.step()))
        return internal("Query returned no rows");
    AppSettings settings = TRY(record_from_row<AppSettings>(query));
    // A picture stored before the pixel limit is answered as none, so that
    // no page decodes it; the row keeps it until it is replaced or removed.
    if (picture_too_large(settings.qr_image_bytes)) {
        settings.qr_image_mime_type.clear();
        settings.qr_image_bytes.clear();
    }
    return settings;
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
