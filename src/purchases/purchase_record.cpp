/*
 * Builds a receipt from two queries on the caller's connection: its own row first, then its item
 * rows, so an unknown id ends before the second query runs.
 */
#include "purchases/purchase_record.h"

#include "contract/record_rows.h"
#include "db/connection.h"
#include "db/rows.h"
#include "purchases/purchase_messages.h"
#include "purchases/purchase_selects.h"

Result<PurchaseReceipt> read_purchase_receipt(Connection const& conn, int64_t receipt_id)
{
    auto receipt = TRY(record_by_id<PurchaseReceipt>(conn.get(), purchase_selects::receipt, receipt_id));
    if (!receipt)
        return not_found(purchase_messages::receipt_not_found);
    receipt->items = TRY(records_by_id<PurchaseReceiptItem>(conn.get(), purchase_selects::receipt_items, receipt_id));
    return std::move(*receipt);
}
