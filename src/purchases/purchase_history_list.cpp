#include "contract/record_rows.h"
#include "db/connection.h"
#include "db/rows.h"
#include "lib/like_pattern.h"
#include "lib/text.h"
#include "purchases/purchase_commands.h"
#include "purchases/purchase_date.h"
#include "purchases/purchase_messages.h"
#include "purchases/purchase_selects.h"

namespace limits {
inline constexpr size_t purchase_supplier_keyword_chars = 200;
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
    Statement query = TRY(Statement::prepare(conn.get(), purchase_selects::history));
    TRY(query.bind_all(from, to, keyword, pattern, filter.payment_status));
    return query_rows(query, record_from_row<PurchaseReceiptSummary>);
}
