// A product's stock changed inside the caller's write transaction, together
// with the inventory movement that records it: the one place that writes
// both, so a stored stock always equals the sum of its movements and each
// movement's before and after agree with what was stored.
#pragma once

#include "db/connection.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The 'initial' movement of a new product's first stock: from 0 to `stock`.
Result<void> insert_opening_movement(sqlite3* conn, int64_t product_id, int64_t stock, std::string_view reason);

// One product's change: `before` as read on this transaction, `after` what
// is written. A goods-in receipt writes its unit cost with the stock.
struct StockChange {
    int64_t product_id = 0;
    int64_t before = 0;
    int64_t after = 0;
    std::optional<int64_t> latest_cost;
};

// Whether the product must still be on sale for its stock to be written.
enum class OnlyActive : bool { No, Yes };

// The statements of one command's stock changes, prepared once for all its
// lines; each movement gets the same type ('sale', 'purchase', ...) and
// reason. Lives no longer than its connection.
class StockMoves {
public:
    static Result<StockMoves> prepare(sqlite3* conn, std::string_view movement_type, std::string_view reason,
        OnlyActive only_active = OnlyActive::No);

    // The stored stock; nothing when there is no such product.
    Result<std::optional<int64_t>> read_stock(int64_t product_id);

    // Writes `after` where the stock is still `before` (and the product still
    // active, when asked), then appends the movement. False when no row
    // matched: nothing was written, the caller decides what that means.
    Result<bool> apply(StockChange const& change);

private:
    StockMoves(sqlite3* conn, Statement write, Statement movement)
        : m_conn(conn), m_write(std::move(write)), m_movement(std::move(movement)) {}

    sqlite3* m_conn;
    Statement m_write;
    Statement m_movement;
    std::optional<Statement> m_read;  // prepared on first use: most commands read the stock with the rest of the product
};
