// The SaleOrder record as sale_order_get, the checkout and returns answer
// with it: the order row, its payment and its lines.
#pragma once

#include "lib/error.h"
#include "sales/sales_contract.h"

#include <cstdint>
#include <string>

class Connection;

// "DH-" and the id, padded with zeros to six digits; longer ids in full.
std::string sale_order_code(int64_t order_id);

// One order on an open connection. The checkout and returns read their
// answer with this inside their transaction, before COMMIT, so that COMMIT is
// the last step that can fail: a retry after a false failure would record a
// second sale or a second return.
Result<SaleOrder> read_sale_order(Connection const& conn, int64_t order_id);
