// The catalogue's commands, one file each, as the dispatcher's table calls them.
#pragma once

#include "contract/arguments.h"
#include "db/database.h"
#include "lib/error.h"
#include "products/catalogue_contract.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

Result<std::vector<std::string>> units_list(Database const& db);
Result<std::string> unit_create(Database const& db, NameArg const& name);
Result<std::vector<Product>> products_list(Database const& db);
// Picture files are written before the write transaction begins; a later failure rolls back the
// rows and then removes the files.
Result<Product> product_create(Database const& db, CreateProductInput const& input);
Result<Product> product_update(Database const& db, UpdateProductInput const& input);
// Takes the counted quantity, not a difference: with 10 in stock and actual_stock 7, the movement
// goes from 10 to 7.
Result<Product> product_adjust_stock(Database const& db, StockAdjustmentInput const& input);
Result<void> products_set_status(Database const& db, ProductStatusInput const& input);
Result<ProductImageData> product_image_read(Database const& db, ImageIdArg const& image_id);
