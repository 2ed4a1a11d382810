// Sets a product's stock to the counted quantity. After COMMIT the stock
// change and its 'adjustment' movement stand together or not at all, and
// the movement's before, after and change agree with the stored stock (the
// stock is read inside the same write transaction).
#include "db/connection.h"
#include "db/stock_moves.h"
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
    StockMoves stock = TRY(StockMoves::prepare(conn.get(), "adjustment", reason));
    std::optional<int64_t> before = TRY(stock.read_stock(input.product_id));
    if (!before)
        return not_found(catalogue_messages::product_not_found);
    // Read on this transaction just now: the write always finds that stock.
    if (!TRY(stock.apply({input.product_id, *before, input.actual_stock, std::nullopt})))
        return internal("Query returned no rows");
    Product adjusted = TRY(read_product(conn, input.product_id));
    test_seam("product_adjust_stock.commit");
    TRY(tx.commit());
    return adjusted;
}
