// The Product record as every catalogue command answers with it: the row of
// products with its conversion units and the references of its pictures.
#pragma once

#include "lib/error.h"
#include "products/catalogue_contract.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

class Connection;

// The SELECTs of a product's rows: columns named and ordered as the field
// tables (contract/record_rows.h); a picture's row ends in is_cover.
namespace product_selects {
inline constexpr std::string_view product_by_id
    = "SELECT id, name, code, COALESCE(barcode, '') AS barcode, sale_price, latest_cost, stock, unit_name AS unit, low_stock, "
      "status, emoji FROM products WHERE id = ?1";
inline constexpr std::string_view conversion_units
    = "SELECT unit_name AS unit, conversion_factor AS factor, sale_price FROM product_conversion_units WHERE product_id = ?1 "
      "ORDER BY position";
inline constexpr std::string_view images
    = "SELECT id, mime_type, is_cover FROM product_images WHERE product_id = ?1 ORDER BY position, id";
}

Result<void> load_conversion_units(Connection const& conn, Product& product);
Result<void> load_product_images(Connection const& conn, Product& product);

// One product on an open connection. A write reads its answer with this
// inside its transaction, before COMMIT, so that COMMIT is the last step
// that can fail: a success answer shows what was stored, a failure means
// nothing was.
Result<Product> read_product(Connection const& conn, int64_t id);

// One product on a connection of its own.
Result<Product> load_product(std::filesystem::path const& database_path, int64_t id);

