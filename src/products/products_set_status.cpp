// Sets the selling status of up to 500 products in one transaction: all of
// them change or none does. An id that names no product changes nothing.
#include "db/connection.h"
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"

#include <set>

namespace limits {
inline constexpr size_t status_change_max_products = 500;
}

Result<void> products_set_status(Database const& db, ProductStatusInput const& input)
{
    // Counted as sent, before repeats and ids below 1 are dropped.
    if (input.product_ids.empty() || input.product_ids.size() > limits::status_change_max_products)
        return validation(catalogue_messages::product_list_invalid);
    if (input.status != "active" && input.status != "inactive")
        return validation(catalogue_messages::product_status_invalid);
    std::set<int64_t> ids;
    for (int64_t id : input.product_ids) {
        if (id > 0)
            ids.insert(id);
    }
    if (ids.empty())
        return validation(catalogue_messages::product_list_invalid);
    TRY(check_update_guard(db));

    Connection conn = TRY(open_connection(db.database_path));
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    {
        Statement update = TRY(Statement::prepare(conn.get(),
            "UPDATE products SET status = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2"));
        for (int64_t id : ids) {
            update.reset();
            TRY(update.bind_all(input.status, id));
            TRY(update.exec());
        }
    }
    return tx.commit();
}
