// The Product record as every catalogue command answers with it: the row of
// products with its conversion units and the references of its pictures.
#pragma once

#include "lib/error.h"
#include "products/catalogue_contract.h"

#include <cstdint>
#include <filesystem>
#include <vector>

class Connection;
struct sqlite3;
class Statement;

// One row of the product selection, lists left empty and coverImage 0.
Result<Product> product_from_row(Statement const& row);

Result<void> load_conversion_units(Connection const& conn, Product& product);
Result<void> load_product_images(Connection const& conn, Product& product);

// One product on an open connection. A write reads its answer with this
// inside its transaction, before COMMIT, so that COMMIT is the last step
// that can fail: a success answer shows what was stored, a failure means
// nothing was.
Result<Product> read_product(Connection const& conn, int64_t id);

// One product on a connection of its own.
Result<Product> load_product(std::filesystem::path const& database_path, int64_t id);

