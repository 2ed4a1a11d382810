/*
 * Checks the validation and cleaning of product fields, and how a product code's prefix is formed
 * from a name. The field tests start from one input that passes, change it through a small
 * callable per table row and hand it to check_product_fields with a mode. The answer is either
 * cleaned fields or an error of kind Validation. Refusals must be the same in Create and Update,
 * but the stock number is handed on only in Create. The prefix test stands apart and uses neither
 * the input nor the modes.
 */
#include "products/catalogue_messages.h"
#include "products/product_fields.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a new input on each call, so one row's change can't reach the next row. The rows rely on
// its shape: there are exactly two conversion units, so index 1 exists and a single push_back
// makes the refused third, and the unit names differ from each other and from "Chai".
ProductFieldsInput valid_fields()
{
    ProductFieldsInput input;
    input.name = "Nước suối 500ml";
    input.sale_price = 5000;
    input.latest_cost = 3500;
    input.stock = 24;
    input.unit = "Chai";
    input.low_stock = 5;
    input.status = "active";
    input.conversion_units = {{"Thùng", 24, 110000}, {"Lốc", 6, 28000}};
    return input;
}

using Change = std::function<void(ProductFieldsInput&)>;

}

// Each row breaks the valid input in one or more ways; the first rule in the
// check's order that fails decides the message.
TEST(ProductFields, FirstFailingRuleDecidesTheMessage)
{
    // Being constexpr and used only for its value, this can be read in the lambdas without a
    // capture.
    constexpr int64_t trillion = 1'000'000'000'000;
    struct Case {
        char const* label;
        Change change;
        char const* message;
    };
    // Rows with two faults pin the order of the rules: name before price, price before cost, low
    // stock before status, main unit before the number of conversion units, and factor before
    // conversion price. The key rows show that units are compared by a folded form, not byte by
    // byte: "thung" equals "Thùng", "LON" equals "Lon", and the full-width spelling equals "Chai".
    Case const cases[] = {
        {"blank name, bad price too", [](auto& f) { f.name = " \t "; f.sale_price = 0; }, catalogue_messages::product_name_required},
        {"price 0", [](auto& f) { f.sale_price = 0; }, catalogue_messages::sale_price_invalid},
        {"price above 10^12, bad cost too", [](auto& f) { f.sale_price = trillion + 1; f.latest_cost = -1; }, catalogue_messages::sale_price_invalid},
        {"cost -1", [](auto& f) { f.latest_cost = -1; }, catalogue_messages::latest_cost_invalid},
        {"cost above 10^12", [](auto& f) { f.latest_cost = trillion + 1; }, catalogue_messages::latest_cost_invalid},
        {"stock above 10^9", [](auto& f) { f.stock = 1'000'000'001; }, catalogue_messages::stock_levels_invalid},
        {"low stock -1, bad status too", [](auto& f) { f.low_stock = -1; f.status = "x"; }, catalogue_messages::stock_levels_invalid},
        {"status with capital", [](auto& f) { f.status = "Active"; }, catalogue_messages::product_status_invalid},
        {"status with blank", [](auto& f) { f.status = " active"; }, catalogue_messages::product_status_invalid},
        {"blank unit, three conversions too", [](auto& f) { f.unit = "  "; f.conversion_units.push_back({"Kiện", 2, 1}); }, catalogue_messages::main_unit_required},
        {"three conversion units", [](auto& f) { f.conversion_units.push_back({"Kiện", 48, 200000}); }, catalogue_messages::too_many_conversion_units},
        {"blank conversion unit", [](auto& f) { f.conversion_units[1].unit = "\x01 "; }, catalogue_messages::conversion_unit_required},
        {"same key as another", [](auto& f) { f.conversion_units[1].unit = "thung"; }, catalogue_messages::conversion_units_not_distinct},
        {"same key as main unit", [](auto& f) { f.unit = "Lon"; f.conversion_units[0].unit = "LON"; }, catalogue_messages::conversion_units_not_distinct},
        {"full-width main unit key", [](auto& f) { f.conversion_units[0].unit = "Ｃｈａｉ"; }, catalogue_messages::conversion_units_not_distinct},
        {"factor 0", [](auto& f) { f.conversion_units[0].factor = 0; }, catalogue_messages::conversion_factor_invalid},
        {"factor above 10^6, bad price too", [](auto& f) { f.conversion_units[0].factor = 1'000'001; f.conversion_units[0].sale_price = 0; }, catalogue_messages::conversion_factor_invalid},
        {"conversion price 0", [](auto& f) { f.conversion_units[1].sale_price = 0; }, catalogue_messages::conversion_price_invalid},
        {"conversion price above 10^12", [](auto& f) { f.conversion_units[1].sale_price = trillion + 1; }, catalogue_messages::conversion_price_invalid},
        // The first entry's faults come before the second entry's name.
        {"first entry's price before second's name", [](auto& f) { f.conversion_units[0].sale_price = -5; f.conversion_units[1].unit = ""; }, catalogue_messages::conversion_price_invalid},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        ProductFieldsInput input = valid_fields();
        c.change(input);
        // Update must refuse the same values as Create, stock included, even though it doesn't
        // pass the stock on.
        for (FieldsMode mode : {FieldsMode::Create, FieldsMode::Update}) {
            auto result = check_product_fields(input, mode);
            // ASSERT leaves the whole test here, because error() makes sense only on a failed
            // result; the remaining rows are then not run.
            ASSERT_TRUE(result.is_error());
            EXPECT_EQ(result.error().kind, ErrorKind::Validation);
            EXPECT_EQ(result.error().message, c.message);
        }
    }
}

TEST(ProductFields, BoundariesPass)
{
    constexpr int64_t trillion = 1'000'000'000'000;
    struct Case {
        char const* label;
        Change change;
    };
    // Price 1 and 10^12 pass, while 0 and 10^12 + 1 are refused in the test above. In the same way
    // stock levels of 10^9 and factors of 1 and 10^6 still belong to their ranges.
    Case const cases[] = {
        {"price 1", [](auto& f) { f.sale_price = 1; }},
        {"price 10^12", [](auto& f) { f.sale_price = trillion; }},
        {"cost 0 and 10^12", [](auto& f) { f.latest_cost = 0; f.sale_price = trillion; f.latest_cost = trillion; }},
        {"stock and low stock 10^9", [](auto& f) { f.stock = 1'000'000'000; f.low_stock = 1'000'000'000; }},
        {"stock and low stock 0", [](auto& f) { f.stock = 0; f.low_stock = 0; }},
        {"inactive", [](auto& f) { f.status = "inactive"; }},
        {"factor 1 and 10^6", [](auto& f) { f.conversion_units[0].factor = 1; f.conversion_units[1].factor = 1'000'000; }},
        {"no conversion units", [](auto& f) { f.conversion_units.clear(); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        ProductFieldsInput input = valid_fields();
        c.change(input);
        EXPECT_FALSE(check_product_fields(input, FieldsMode::Create).is_error());
    }
}

TEST(ProductFields, CleansTextsAndKeepsTheStockOnlyOnCreate)
{
    ProductFieldsInput input = valid_fields();
    // Trimming has to come before the cut to 200: cutting first would spend two places on the
    // leading blanks and leave only 198 letters.
    input.name = "  " + std::string(250, 'a') + " ";
    input.unit = " Chai\x07 ";
    input.barcode = " 893\t4567 ";
    input.conversion_units = {{"  Thùng ", 24, 110000}};

    ProductFields created = must(check_product_fields(input, FieldsMode::Create));
    EXPECT_EQ(created.name, std::string(200, 'a'));
    EXPECT_EQ(created.unit, "Chai");
    EXPECT_EQ(created.barcode, "8934567");  // the tab goes without a blank
    ASSERT_EQ(created.conversion_units.size(), 1u);
    EXPECT_EQ(created.conversion_units[0].unit, "Thùng");
    EXPECT_EQ(created.stock, 24);

    // The same input with stock 24 gives 0 here, so a caller can't take an update's stock for a
    // real level.
    ProductFields updated = must(check_product_fields(input, FieldsMode::Update));
    EXPECT_EQ(updated.stock, 0);

    // A barcode with nothing left after cleaning becomes no value at all, not an empty text. One
    // that is too long is cut instead of refused: 70 digits become 64.
    input.barcode = " \x01\x02  ";
    EXPECT_EQ(must(check_product_fields(input, FieldsMode::Create)).barcode, std::nullopt);
    input.barcode = std::string(70, '9');
    EXPECT_EQ(must(check_product_fields(input, FieldsMode::Create)).barcode, std::string(64, '9'));
}

TEST(ProductCode, PrefixFromTheName)
{
    struct Case {
        char const* name;
        char const* prefix;
    };
    // A run of letters gives its first letter, in upper case and without marks; a run of digits is
    // kept whole. "Nước suối 500ml" splits into Nước, suối, 500 and ml, which gives N, S, 500, M.
    // The result is cut to 12 characters, and a name that yields nothing gets "HH".
    Case const cases[] = {
        {"Nước suối 500ml", "NS500M"},
        {"Bánh mì 2 trứng", "BM2T"},
        {"Đồ chơi", "DC"},
        {"123456789012345", "123456789012"},
        {"!!!", "HH"},
        {"Молоко", "HH"},       // a non-Latin script leaves nothing
        {"ｃｏｃａ ｃｏｌａ", "CC"},  // full-width letters fold to ASCII
        {"Sữa tươi 1L có đường", "ST1LCD"},
        {"A1B2", "A1B2"},  // letter and digit runs are separate tokens
        {"Mì gói Hảo Hảo tôm chua cay loại lớn 75g x 5", "MGHHTCCLL75G"},  // cut at 12
        {"Straße", "S"},       // "ß" upper-cases to "SS", still one token
        {"ıt", "I"},           // dotless i upper-cases to ASCII "I"
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(product_code_prefix(c.name), c.prefix);
    }
}
