#include "purchases/purchase_record.h"

#include "db/connection.h"
#include "db/rows.h"
#include "purchases/purchase_messages.h"

namespace {

Result<PurchaseReceiptItem> purchase_receipt_item_from_row(Statement const& row)
{
    PurchaseReceiptItem item;
    item.id = TRY(row.integer(0));
    item.product_id = TRY(row.integer(1));
    item.product_name = TRY(row.text(2));
    item.product_code = TRY(row.text(3));
    item.unit = TRY(row.text(4));
    item.quantity = TRY(row.integer(5));
    item.unit_cost = TRY(row.integer(6));
    item.line_total = TRY(row.integer(7));
    return item;
}

}

Result<PurchaseReceipt> read_purchase_receipt(Connection const& conn, int64_t receipt_id)
{
    PurchaseReceipt receipt;
    {
        Statement query = TRY(Statement::prepare(conn.get(),
            "SELECT id, code, purchase_date, supplier_name, note, total, payment_status, created_at "
            "FROM purchase_receipts WHERE id = ?1"));
        TRY(query.bind(1, receipt_id));
        if (!TRY(query.step()))
            return not_found(purchase_messages::receipt_not_found);
        receipt.id = TRY(query.integer(0));
        receipt.code = TRY(query.text(1));
        receipt.purchase_date = TRY(query.text(2));
        receipt.supplier_name = TRY(query.text(3));
        receipt.note = TRY(query.text(4));
        receipt.total = TRY(query.integer(5));
        receipt.payment_status = TRY(query.text(6));
        receipt.created_at = TRY(query.text(7));
    }
    Statement lines = TRY(Statement::prepare(conn.get(),
        "SELECT id, product_id, product_name, product_code, unit_name, quantity, unit_cost, line_total "
        "FROM purchase_receipt_items WHERE purchase_receipt_id = ?1 ORDER BY id"));
    TRY(lines.bind(1, receipt_id));
    receipt.items = TRY(query_rows(lines, purchase_receipt_item_from_row));
    return receipt;
}
