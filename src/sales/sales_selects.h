// The SELECTs that read a sales record a row: their columns named and
// ordered as the record's field table (contract/record_rows.h).
#pragma once

#include <string_view>

namespace sales_selects {

// An order without its payment row counts as missing.
inline constexpr std::string_view order
    = "SELECT so.id, so.code, so.customer_name, so.customer_phone, so.note, so.total, so.payment_method, "
      "sp.cash_received, sp.change_due, so.status, so.created_at "
      "FROM sales_orders so INNER JOIN sales_payments sp ON sp.sale_order_id = so.id WHERE so.id = ?1";

inline constexpr std::string_view order_items
    = "SELECT id, product_id, product_name, product_code, unit_name AS unit, quantity, unit_price, line_total, returned_quantity "
      "FROM sales_order_items WHERE sale_order_id = ?1 ORDER BY id";

inline constexpr std::string_view drafts
    = "SELECT id, label, customer_name, customer_phone, note, payment_method, cash_received "
      "FROM sale_drafts ORDER BY created_at, id";

inline constexpr std::string_view draft_items
    = "SELECT product_id, quantity, unit_price FROM sale_draft_items WHERE draft_id = ?1 ORDER BY rowid";

// The rows of "orders inner join their lines, grouped by order, counting
// the lines", written so that the created_at index walks the range newest
// first and stops after history_rows_max orders: the two created_at bounds say what the
// substr test says (stamps are ASCII text made by SQL, their first ten
// bytes the date), the EXISTS keeps an order without lines out as the
// join does, and the lines are counted for the listed orders only.
inline constexpr std::string_view history
    = "SELECT so.id, so.code, so.customer_name, so.total, so.payment_method, so.status, so.created_at, "
      "(SELECT COUNT(*) FROM sales_order_items soi WHERE soi.sale_order_id = so.id) AS item_count "
      "FROM sales_orders so "
      "WHERE substr(so.created_at, 1, 10) BETWEEN ?1 AND ?2 "
      "AND so.created_at >= ?1 AND so.created_at < ?2 || char(1114111) "
      "AND (?3 = '' OR instr(lower(so.code), lower(?3)) > 0 OR instr(lower(so.customer_name), lower(?3)) > 0) "
      "AND EXISTS (SELECT 1 FROM sales_order_items soi WHERE soi.sale_order_id = so.id) "
      "ORDER BY so.created_at DESC, so.id DESC LIMIT ?4";

}
