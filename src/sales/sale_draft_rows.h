// The open-order rows that more than one command touches.
#pragma once

#include "lib/error.h"

#include <cstdint>
#include <string_view>

class Connection;

// Deletes one open order (its lines go with it by the schema's cascade) and
// answers how many rows went: the checkout and the delete command both
// accept 0.
Result<int64_t> delete_sale_draft(Connection const& conn, std::string_view draft_id);
