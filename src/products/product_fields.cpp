/*
 * Turns the page's raw product fields into cleaned values and provides the database steps that
 * follow them. check_product_fields runs first and touches no database. The unit, barcode and code
 * queries then read through the caller's connection, and must run in the write transaction that
 * also inserts, since a free barcode or code is reported but not reserved. insert_conversion_units
 * comes last, because it needs the product's id.
 */
#include "products/product_fields.h"

#include "db/connection.h"
#include "lib/text.h"
#include "products/catalogue_messages.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

bool in_range(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// The full upper-case mapping ("ß" becomes "SS"), independent of any locale.
std::string to_upper_full(std::string_view text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale is passed because the default one may differ by machine: under Turkish rules
    // "i" becomes "İ", which is not ASCII, and product_code_prefix would skip that letter.
    unicode.toUpper(icu::Locale::getRoot());
    std::string upper;
    unicode.toUTF8String(upper);
    return upper;
}

bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}

Result<ProductFields> check_product_fields(ProductFieldsInput const& input, FieldsMode mode)
{
    ProductFields fields;
    fields.name = clean_text(input.name, limits::product_name_chars);
    if (fields.name.empty())
        return validation(catalogue_messages::product_name_required);
    if (!in_range(input.sale_price, 1, limits::price_max))
        return validation(catalogue_messages::sale_price_invalid);
    if (!in_range(input.latest_cost, 0, limits::price_max))
        return validation(catalogue_messages::latest_cost_invalid);
    // Both ranges hold for an update too, although it never writes the stock.
    if (!in_range(input.stock, 0, limits::stock_max) || !in_range(input.low_stock, 0, limits::stock_max))
        return validation(catalogue_messages::stock_levels_invalid);
    if (input.status != "active" && input.status != "inactive")
        return validation(catalogue_messages::product_status_invalid);
    fields.unit = clean_text(input.unit, limits::unit_name_chars);
    if (fields.unit.empty())
        return validation(catalogue_messages::main_unit_required);
    // An empty barcode stays absent rather than becoming "", so ensure_barcode_free lets it pass
    // and products without one do not collide.
    if (std::string barcode = clean_text(input.barcode, limits::barcode_chars); !barcode.empty())
        fields.barcode = std::move(barcode);
    if (input.conversion_units.size() > limits::conversion_units_per_product)
        return validation(catalogue_messages::too_many_conversion_units);

    // Starting the list with the main unit lets one loop catch both kinds of clash: main "Hộp" and
    // conversion "HOP" both give the key "hop".
    std::vector<std::string> keys{normalize_name(fields.unit)};
    for (auto const& entry : input.conversion_units) {
        std::string unit = clean_text(entry.unit, limits::unit_name_chars);
        if (unit.empty())
            return validation(catalogue_messages::conversion_unit_required);
        std::string key = normalize_name(unit);
        for (auto const& earlier : keys) {
            if (earlier == key)
                return validation(catalogue_messages::conversion_units_not_distinct);
        }
        keys.push_back(std::move(key));
        if (!in_range(entry.factor, 1, limits::conversion_factor_max))
            return validation(catalogue_messages::conversion_factor_invalid);
        if (!in_range(entry.sale_price, 1, limits::price_max))
            return validation(catalogue_messages::conversion_price_invalid);
        fields.conversion_units.push_back({std::move(unit), entry.factor, entry.sale_price});
    }

    fields.status = input.status;
    fields.sale_price = input.sale_price;
    fields.latest_cost = input.latest_cost;
    fields.stock = mode == FieldsMode::Create ? input.stock : 0;
    fields.low_stock = input.low_stock;
    return fields;
}

Result<void> ensure_unit_exists(Connection const& conn, std::string_view unit)
{
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT EXISTS(SELECT 1 FROM units WHERE name = ?1)"));
    TRY(query.bind(1, unit));
    // SELECT EXISTS always yields one row, so the answer is in the column and not in whether a row
    // came.
    TRY(query.step());
    if (!TRY(query.boolean(0)))
        return validation(catalogue_messages::main_unit_missing);
    return {};
}

Result<void> ensure_barcode_free(Connection const& conn, std::optional<std::string> const& barcode, std::optional<int64_t> ignore_id)
{
    if (!barcode)
        return {};
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT id FROM products WHERE barcode = ?1"));
    TRY(query.bind(1, std::string_view(*barcode)));
    if (!TRY(query.step()))
        return {};
    // An empty ignore_id equals no integer, so on creation any row found is a conflict, while an
    // update may keep its own barcode.
    if (TRY(query.integer(0)) == ignore_id)
        return {};
    return conflict(catalogue_messages::barcode_taken);
}

// Keeps the first letter of each letter run and digit runs whole: "Nước ngọt 330ml" becomes "NUOC
// NGOT 330ML", then N, N, 330 and M, giving "NN330M".
std::string product_code_prefix(std::string_view clean_name)
{
    // Marks must go before the scan, which knows ASCII letters alone: an unfolded "Ư" would count
    // as a separator.
    std::string source = to_upper_full(normalize_name(clean_name));
    std::string prefix;
    size_t i = 0;
    while (i < source.size()) {
        char c = source[i];
        if (is_ascii_digit(c)) {
            while (i < source.size() && is_ascii_digit(source[i]))
                prefix += source[i++];
        } else if (is_ascii_upper(c)) {
            prefix += c;
            while (i < source.size() && is_ascii_upper(source[i]))
                ++i;
        } else {
            ++i;  // any other byte, a lead or continuation byte included, ends a token
        }
    }
    if (prefix.empty())
        prefix = "HH";
    // Only ASCII was appended, so cutting by bytes splits no character; a digit run can be cut, as
    // 1234567890123 becomes 123456789012.
    if (prefix.size() > limits::product_code_prefix_chars)
        prefix.resize(limits::product_code_prefix_chars);
    return prefix;
}

Result<std::string> generate_product_code(Connection const& conn, std::string_view clean_name)
{
    std::string prefix = product_code_prefix(clean_name);
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT EXISTS(SELECT 1 FROM products WHERE code = ?1)"));
    for (int64_t n = 1; n <= limits::product_code_number_max; ++n) {
        std::string candidate = prefix + "-" + std::to_string(n);
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        query.reset();
        TRY(query.bind(1, std::string_view(candidate)));
        TRY(query.step());
        // The first gap wins: with NN-1 and NN-3 stored the result is NN-2.
        if (!TRY(query.boolean(0)))
            return candidate;
    }
    return internal(catalogue_messages::product_code_exhausted);
}

Result<void> insert_conversion_units(Connection const& conn, int64_t product_id, std::vector<CleanConversionUnit> const& units)
{
    if (units.empty())
        return {};
    Statement insert = TRY(Statement::prepare(conn.get(),
        "INSERT INTO product_conversion_units(product_id, position, unit_name, conversion_factor, sale_price) "
        "VALUES (?1, ?2, ?3, ?4, ?5)"));
    // The index is stored as position, which keeps the page's order.
    for (size_t k = 0; k < units.size(); ++k) {
        insert.reset();
        TRY(insert.bind_all(product_id, static_cast<int64_t>(k), units[k].unit, units[k].factor, units[k].sale_price));
        TRY(insert.exec());
    }
    return {};
}
