// The SELECTs that read a goods-in record a row: their columns named and
// ordered as the record's field table (contract/record_rows.h).
#pragma once

#include <string_view>

namespace purchase_selects {

inline constexpr std::string_view receipt
    = "SELECT id, code, purchase_date, supplier_name, note, total, payment_status, created_at "
      "FROM purchase_receipts WHERE id = ?1";

inline constexpr std::string_view receipt_items
    = "SELECT id, product_id, product_name, product_code, unit_name AS unit, quantity, unit_cost, line_total "
      "FROM purchase_receipt_items WHERE purchase_receipt_id = ?1 ORDER BY id";

// ?1 and ?2 the dates, ?3 the keyword and ?4 its LIKE pattern, ?5 the status or ''.
inline constexpr std::string_view history
    = "SELECT pr.id, pr.code, pr.purchase_date, pr.supplier_name, pr.total, pr.payment_status, pr.created_at, "
      "COUNT(pri.id) AS item_count, SUM(pri.quantity) AS total_quantity "
      "FROM purchase_receipts pr JOIN purchase_receipt_items pri ON pri.purchase_receipt_id = pr.id "
      "WHERE pr.purchase_date BETWEEN ?1 AND ?2 "
      "AND (?3 = '' OR pr.supplier_name LIKE ?4 ESCAPE '\\') "
      "AND (?5 = '' OR pr.payment_status = ?5) "
      // Grouped by the index's columns (id is unique, so the groups are the
      // receipts): the date range is then read through the index.
      "GROUP BY pr.purchase_date, pr.created_at, pr.id "
      "ORDER BY pr.purchase_date DESC, pr.created_at DESC, pr.id DESC";

}
