// The sample catalogue a new file starts with: seven units and twelve
// products, each with the movement that records its opening stock.
#pragma once

#include "lib/error.h"

struct sqlite3;

// Runs on the migration runner's connection right after migration 1, inside
// its transaction; it neither begins nor ends one.
Result<void> seed_demo_data(sqlite3* conn);
