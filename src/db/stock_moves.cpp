/*
 * Writes stock levels and the movement rows that explain them, on a connection and transaction
 * owned by the caller. A command prepares one StockMoves, reads a product's stock, works out the
 * new value and passes both to apply, which updates the product and then inserts the movement. The
 * stock read earlier is a condition of the update, so a stale value changes no row.
 */
#include "db/stock_moves.h"

#include <sqlite3.h>

Result<void> insert_opening_movement(sqlite3* conn, int64_t product_id, int64_t stock, std::string_view reason)
{
    Statement insert = TRY(Statement::prepare(conn,
        "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) "
        "VALUES (?1, 'initial', 0, ?2, ?2, ?3)"));
    TRY(insert.bind_all(product_id, stock, reason));
    return insert.exec();
}

Result<StockMoves> StockMoves::prepare(sqlite3* conn, std::string_view movement_type, std::string_view reason,
    OnlyActive only_active)
{
    // A NULL cost keeps the stored one.
    Statement write = TRY(Statement::prepare(conn, only_active == OnlyActive::Yes
        ? "UPDATE products SET stock = ?1, latest_cost = coalesce(?4, latest_cost), "
          "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2 AND stock = ?3 AND status = 'active'"
        : "UPDATE products SET stock = ?1, latest_cost = coalesce(?4, latest_cost), "
          "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2 AND stock = ?3"));
    Statement movement = TRY(Statement::prepare(conn,
        "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    // Bound once here: apply binds only parameters 1 and 3 to 5, so these two must survive its
    // reset, as bindings do with sqlite3_reset.
    TRY(movement.bind(2, movement_type));
    TRY(movement.bind(6, reason));
    return StockMoves(conn, std::move(write), std::move(movement));
}

Result<std::optional<int64_t>> StockMoves::read_stock(int64_t product_id)
{
    if (!m_read)
        m_read = TRY(Statement::prepare(m_conn, "SELECT stock FROM products WHERE id = ?1"));
    m_read->reset();
    TRY(m_read->bind(1, product_id));
    std::optional<int64_t> stock;
    if (TRY(m_read->step()))
        stock = TRY(m_read->integer(0));
    m_read->reset();  // no read stays open beside the writes
    return stock;
}

Result<bool> StockMoves::apply(StockChange const& change)
{
    m_write.reset();
    TRY(m_write.bind_all(change.after, change.product_id, change.before, change.latest_cost));
    TRY(m_write.exec());
    // Must be read before the movement insert, which would replace the count. 0 means the id, the
    // expected stock or the active condition did not match.
    if (sqlite3_changes64(m_conn) != 1)
        return false;

    m_movement.reset();
    TRY(m_movement.bind(1, change.product_id));
    // Before 10 and after 7 bind 10, 7 and -3 to ?3, ?4 and ?5.
    TRY(m_movement.bind_from(3, change.before, change.after, change.after - change.before));
    TRY(m_movement.exec());
    return true;
}
