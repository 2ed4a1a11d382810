#include "purchases/purchase_record.h"

#include "contract/record_rows.h"
#include "db/connection.h"
#include "db/rows.h"
#include "purchases/purchase_messages.h"
#include "purchases/purchase_selects.h"

Result<PurchaseReceipt> read_purchase_receipt(Connection const& conn, int64_t receipt_id)
{
    PurchaseReceipt receipt;
    {
        Statement query = TRY(Statement::prepare(conn.get(), purchase_selects::receipt));
        TRY(query.bind(1, receipt_id));
        if (!TRY(query.step()))
            return not_found(purchase_messages::receipt_not_found);
        receipt = TRY(record_from_row<PurchaseReceipt>(query));
    }
    Statement lines = TRY(Statement::prepare(conn.get(), purchase_selects::receipt_items));
    TRY(lines.bind(1, receipt_id));
    receipt.items = TRY(query_rows(lines, record_from_row<PurchaseReceiptItem>));
    return receipt;
}
