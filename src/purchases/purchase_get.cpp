/*
 * Answers one stored receipt by its id, through the same reader that purchase_create uses for its
 * reply.
 */
#include "db/connection.h"
#include "purchases/purchase_commands.h"
#include "purchases/purchase_messages.h"
#include "purchases/purchase_record.h"

Result<PurchaseReceipt> purchase_get(Database const& db, ReceiptIdArg const& receipt_id)
{
    // Refused before the database is opened.
    if (receipt_id.value < 1)
        return validation(purchase_messages::receipt_id_invalid);
    Connection conn = TRY(open_connection(db.database_path));
    return read_purchase_receipt(conn, receipt_id.value);
}
