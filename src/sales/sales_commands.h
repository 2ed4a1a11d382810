// The sale commands, one file each, as the dispatcher's table calls them.
#pragma once

#include "contract/arguments.h"
#include "db/database.h"
#include "lib/error.h"
#include "sales/sales_contract.h"

#include <cstdint>
#include <vector>

Result<std::vector<SaleProduct>> sales_products_list(Database const& db);
Result<std::vector<SaleDraft>> sale_drafts_list(Database const& db);
Result<void> sale_draft_save(Database const& db, SaleDraftInput const& input);
Result<void> sale_draft_delete(Database const& db, DraftIdArg const& draft_id);
Result<SaleOrder> sale_checkout(Database const& db, CheckoutInput const& input);
// A from date later than the to date is refused; equal dates select one day, and an empty keyword
// leaves the range unnarrowed.
Result<std::vector<SaleOrderSummary>> sales_history_list(Database const& db, SaleHistoryFilter const& filter);
Result<SaleOrder> sale_order_get(Database const& db, OrderIdArg const& order_id);
// Answers with the order as it stands after the return: raised returned quantities and the new
// status.
Result<SaleOrder> sale_return(Database const& db, SaleReturnInput const& input);
