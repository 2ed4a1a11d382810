// The PurchaseReceipt as purchase_get and purchase_create answer with it.
#pragma once

#include "lib/error.h"
#include "purchases/purchase_contract.h"

#include <cstdint>

class Connection;

// One receipt with its lines in row-id order (the order they were written).
// No row is NotFound "Không tìm thấy phiếu nhập.". A write reads its answer
// with this before COMMIT, on the transaction's connection.
Result<PurchaseReceipt> read_purchase_receipt(Connection const& conn, int64_t receipt_id);
