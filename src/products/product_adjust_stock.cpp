// Sets a product's stock to the counted quantity. After COMMIT the stock
// change and its 'adjustment' movement stand together or not at all, and
// the movement's before, after and change agree with the stored stock (the
// stock is read inside the same write transaction).
#include "db/connection.h"
#include "lib/test_seam.h"
#include "lib/text.h"
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "products/product_fields.h"
#include "products/product_record.h"

namespace limits {
inline constexpr size_t adjustment_reason_chars = 500;
inline constexpr size_t adjustment_reason_min_chars = 3;
}

Result<Product> product_adjust_stock(Database const& db, StockAdjustmentInput const& input)
{
    if (input.product_id < 1 || input.actual_stock < 0 || input.actual_stock > limits::stock_max)
        return validation(catalogue_messages::actual_stock_invalid);
    std::string reason = clean_text(input.reason, limits::adjustment_reason_chars);
    if (count_chars(reason) < limits::adjustment_reason_min_chars)
        return validation(catalogue_messages::adjustment_reason_too_short);
    TRY(check_update_guard(db));

    Connection conn = TRY(open_connection(db.database_path));
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    int64_t before = 0;
    {
        Statement query = TRY(Statement::prepare(conn.get(), "SELECT stock FROM products WHERE id = ?1"));
        TRY(query.bind(1, input.product_id));
        if (!TRY(query.step()))
            return not_found(catalogue_messages::product_not_found);
        before = TRY(query.integer(0));
    }
    {
        Statement update = TRY(Statement::prepare(conn.get(),
            "UPDATE products SET stock = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2"));
        TRY(update.bind(1, input.actual_stock));
        TRY(update.bind(2, input.product_id));
        TRY(update.exec());
    }
    {
        Statement insert = TRY(Statement::prepare(conn.get(),
            "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) "
            "VALUES (?1, 'adjustment', ?2, ?3, ?4, ?5)"));
        TRY(insert.bind(1, input.product_id));
        TRY(insert.bind(2, before));
        TRY(insert.bind(3, input.actual_stock));
        TRY(insert.bind(4, input.actual_stock - before));
        TRY(insert.bind(5, std::string_view(reason)));
        TRY(insert.exec());
    }
    Product adjusted = TRY(read_product(conn.get(), input.product_id));
    test_seam("product_adjust_stock.commit");
    TRY(tx.commit());
    return adjusted;
}
