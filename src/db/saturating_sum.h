// Two SQL functions for sums that may pass the 64-bit range with legal
// values (10^9 units at a cost of 10^12 each): SQLite's own multiplication
// turns such a product into a REAL and its SUM() fails with "integer
// overflow". These stop at the 64-bit limits instead.
//
//   sat_mul(a, b)  the product of two integers, held at the 64-bit limits
//   sat_sum(x)     an aggregate sum of integers, held at the limits; NULL
//                  for no rows, as SUM() is
#pragma once

#include "db/connection.h"
#include "lib/error.h"

Result<void> register_saturating_sum(Connection const& conn);
