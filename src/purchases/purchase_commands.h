// The goods-in receipts' commands, one file each, as the dispatcher's table calls them.
#pragma once

#include "contract/arguments.h"
#include "contract/json_writer.h"
#include "db/database.h"
#include "lib/error.h"
#include "purchases/purchase_contract.h"

#include <cstdint>
#include <string>
#include <vector>

// Written as its rows are read: the array of PurchaseProduct objects as it stands.
Result<JsonList<PurchaseProduct>> purchase_products_list(Database const& db);
// A text that changes whenever purchase_products_list's reply would.
Result<std::string> purchase_products_version(Database const& db);
Result<PurchaseReceipt> purchase_create(Database const& db, CreatePurchaseInput const& input);
Result<std::vector<PurchaseReceiptSummary>> purchase_history_list(Database const& db, PurchaseHistoryFilter const& filter);
Result<PurchaseReceipt> purchase_get(Database const& db, ReceiptIdArg const& receipt_id);
