// The goods-in receipts' commands, one file each, as the dispatcher's table calls them.
#pragma once

#include "contract/arguments.h"
#include "db/database.h"
#include "lib/error.h"
#include "purchases/purchase_contract.h"

#include <cstdint>
#include <vector>

Result<std::vector<PurchaseProduct>> purchase_products_list(Database const& db);
Result<PurchaseReceipt> purchase_create(Database const& db, CreatePurchaseInput const& input);
Result<std::vector<PurchaseReceiptSummary>> purchase_history_list(Database const& db, PurchaseHistoryFilter const& filter);
Result<PurchaseReceipt> purchase_get(Database const& db, ReceiptIdArg const& receipt_id);
