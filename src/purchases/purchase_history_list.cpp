#include "db/connection.h"
#include "db/rows.h"
#include "lib/like_pattern.h"
#include "lib/text.h"
#include "purchases/purchase_commands.h"
#include "purchases/purchase_date.h"
#include "purchases/purchase_messages.h"

namespace limits {
inline constexpr size_t purchase_supplier_keyword_chars = 200;
}

namespace {

Result<PurchaseReceiptSummary> purchase_receipt_summary_from_row(Statement const& row)
{
    PurchaseReceiptSummary summary;
    summary.id = TRY(row.integer(0));
    summary.code = TRY(row.text(1));
    summary.purchase_date = TRY(row.text(2));
    summary.supplier_name = TRY(row.text(3));
    summary.total = TRY(row.integer(4));
    summary.payment_status = TRY(row.text(5));
    summary.created_at = TRY(row.text(6));
    summary.item_count = TRY(row.integer(7));
    summary.total_quantity = TRY(row.integer(8));
    return summary;
}

}

// Receipts dated within the range (both ends included), newest date first,
// then the later recorded, then the higher id. The supplier keyword matches
// literally anywhere in the name, ASCII letters in any case.
Result<std::vector<PurchaseReceiptSummary>> purchase_history_list(Database const& db, PurchaseHistoryFilter const& filter)
{
    std::string from = TRY(parse_purchase_date(filter.from_date));
    std::string to = TRY(parse_purchase_date(filter.to_date));
    if (from > to)
        return validation(purchase_messages::date_range_invalid);
    std::string keyword = clean_text(filter.supplier, limits::purchase_supplier_keyword_chars);
    if (!filter.payment_status.empty() && filter.payment_status != "paid" && filter.payment_status != "unpaid")
        return validation(purchase_messages::payment_status_invalid);

    Connection conn = TRY(open_connection(db.database_path));
    std::string pattern = like_contains_pattern(keyword);
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT pr.id, pr.code, pr.purchase_date, pr.supplier_name, pr.total, pr.payment_status, pr.created_at, "
        "COUNT(pri.id), SUM(pri.quantity) "
        "FROM purchase_receipts pr JOIN purchase_receipt_items pri ON pri.purchase_receipt_id = pr.id "
        "WHERE pr.purchase_date BETWEEN ?1 AND ?2 "
        "AND (?3 = '' OR pr.supplier_name LIKE ?4 ESCAPE '\\') "
        "AND (?5 = '' OR pr.payment_status = ?5) "
        // Grouped by the index's columns (id is unique, so the groups are the
        // receipts): the date range is then read through the index.
        "GROUP BY pr.purchase_date, pr.created_at, pr.id "
        "ORDER BY pr.purchase_date DESC, pr.created_at DESC, pr.id DESC"));
    TRY(query.bind_all(from, to, keyword, pattern, filter.payment_status));
    return query_rows(query, purchase_receipt_summary_from_row);
}
