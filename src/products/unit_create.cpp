#include "db/connection.h"
#include "lib/text.h"
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "products/product_fields.h"

#include <optional>

namespace {

Result<std::optional<std::string>> find_unit_by_key(Connection const& conn, std::string_view key)
{
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT name FROM units WHERE normalized_name = ?1"));
    TRY(query.bind(1, key));
    if (!TRY(query.step()))
        return std::optional<std::string>();
    return std::optional<std::string>(TRY(query.text(0)));
}

}

// Adds a unit, or answers the stored one when the comparison keys match:
// "Hộp", " HỘP " and "Ｈộｐ" are one unit, and the first one stored names it.
Result<std::string> unit_create(Database const& db, NameArg const& raw_name)
{
    std::string name = clean_text(raw_name.value, limits::unit_name_chars);
    if (name.empty())
        return validation(catalogue_messages::unit_name_required);
    std::string key = normalize_name(name);
    TRY(check_update_guard(db));

    Connection conn = TRY(open_connection(db.database_path));  // declared first, so it closes last
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    if (auto existing = TRY(find_unit_by_key(conn, key))) {
        TRY(tx.commit());
        return *existing;
    }
    Statement insert = TRY(Statement::prepare(conn.get(), "INSERT INTO units(name, normalized_name) VALUES (?1, ?2)"));
    TRY(insert.bind_all(name, key));
    TRY(insert.exec());
    TRY(tx.commit());
    return name;
}
