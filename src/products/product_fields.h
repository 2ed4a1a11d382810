// The rules a product's fields meet before any write, shared by creation and
// update, and the product code given to every new product. The field check
// is pure; the unit, barcode and code rules run inside the caller's write
// transaction, so no other writer can slip in between check and insert.
#pragma once

#include "lib/error.h"
#include "products/catalogue_contract.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Connection;

namespace limits {
inline constexpr size_t product_name_chars = 200;
inline constexpr size_t unit_name_chars = 50;
inline constexpr size_t barcode_chars = 64;
inline constexpr size_t conversion_units_per_product = 2;
inline constexpr int64_t price_max = 1'000'000'000'000;
inline constexpr int64_t stock_max = 1'000'000'000;
inline constexpr int64_t conversion_factor_max = 1'000'000;
inline constexpr size_t product_code_prefix_chars = 12;
inline constexpr int64_t product_code_number_max = 999'999;
}

struct CleanConversionUnit {
    std::string unit;
    int64_t factor = 0;
    int64_t sale_price = 0;
};

struct ProductFields {
    std::string name;
    std::string unit;
    std::string status;
    std::vector<CleanConversionUnit> conversion_units;
    std::optional<std::string> barcode;  // absent: the product has none (NULL)
    int64_t sale_price = 0;
    int64_t latest_cost = 0;
    int64_t stock = 0;  // always 0 for an update, which never writes it
    int64_t low_stock = 0;
};

enum class FieldsMode { Create, Update };

// The first failing rule decides; every failure is Validation.
Result<ProductFields> check_product_fields(ProductFieldsInput const& input, FieldsMode mode);

// The main unit must be a stored unit, compared byte for byte.
Result<void> ensure_unit_exists(Connection const& conn, std::string_view unit);

// Conflict when another product (not ignore_id) carries the barcode.
Result<void> ensure_barcode_free(Connection const& conn, std::optional<std::string> const& barcode, std::optional<int64_t> ignore_id);

// The letters of a name's words and its digit runs, "HH" when none.
std::string product_code_prefix(std::string_view clean_name);

// The lowest free "<prefix>-<n>", n from 1 to 999999.
Result<std::string> generate_product_code(Connection const& conn, std::string_view clean_name);

Result<void> insert_conversion_units(Connection const& conn, int64_t product_id, std::vector<CleanConversionUnit> const& units);
