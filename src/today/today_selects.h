// The SELECTs that read a Today record a row: their columns named and
// ordered as the record's field table (contract/record_rows.h).
#pragma once

#include <string_view>

namespace today_selects {

// The day's 8 newest orders with their line counts; an order without lines
// is left out. Counting the lines per order, instead of grouping a join of
// the day's orders with their lines, lets the index on created_at serve
// both the day and the order.
inline constexpr std::string_view recent_orders
    = "SELECT so.id, so.code, so.customer_name, so.total, so.payment_method, so.status,\n"
      "                (SELECT COUNT(*) FROM sales_order_items soi WHERE soi.sale_order_id = so.id) AS item_count, so.created_at\n"
      "         FROM sales_orders so\n"
      "         WHERE substr(so.created_at, 1, 10) = ?1\n"
      "           AND so.created_at >= ?1 AND so.created_at < ?1 || char(1114111)\n"
      "           AND EXISTS (SELECT 1 FROM sales_order_items soi WHERE soi.sale_order_id = so.id)\n"
      "         ORDER BY so.created_at DESC, so.id DESC LIMIT 8";

// Active products only; a product with stock 0 is only in the out-of-stock list.
inline constexpr std::string_view out_of_stock
    = "SELECT id, name, code, stock, low_stock, unit_name AS unit, emoji FROM products\n"
      "         WHERE status = 'active' AND stock = 0\n"
      "         ORDER BY stock ASC, name ASC LIMIT 20";
inline constexpr std::string_view low_stock
    = "SELECT id, name, code, stock, low_stock, unit_name AS unit, emoji FROM products\n"
      "         WHERE status = 'active' AND stock > 0 AND low_stock > 0 AND stock <= low_stock\n"
      "         ORDER BY stock ASC, name ASC LIMIT 20";

inline constexpr std::string_view expenses_of_day
    = "SELECT id, amount, category, description, created_at FROM expenses\n"
      "         WHERE substr(created_at, 1, 10) = ?1\n"
      "           AND created_at >= ?1 AND created_at < ?1 || char(1114111)\n"
      "         ORDER BY created_at DESC, id DESC LIMIT 20";
inline constexpr std::string_view expense_by_id
    = "SELECT id, amount, category, description, created_at FROM expenses WHERE id = ?1";

// Backup history rows: one by its id (?1); one that a restore may use; the
// newest of any status and operation; the newest ?1.
inline constexpr std::string_view backup_by_id
    = "SELECT id, file_name, location, status, operation, error_message, created_at\n"
      "             FROM backup_history WHERE id = ?1";
inline constexpr std::string_view restorable_backup
    = "SELECT id, file_name, location, status, operation, error_message, created_at\n"
      "                 FROM backup_history WHERE id = ?1 AND status = 'success'\n"
      "                    AND operation IN ('backup', 'safety_backup', 'before_update')";
inline constexpr std::string_view latest_backup
    = "SELECT id, file_name, location, status, operation, error_message, created_at\n"
      "                 FROM backup_history ORDER BY created_at DESC, id DESC LIMIT 1";
inline constexpr std::string_view newest_backups
    = "SELECT id, file_name, location, status, operation, error_message, created_at\n"
      "         FROM backup_history ORDER BY created_at DESC, id DESC LIMIT ?1";

}
