// The decoders of the command inputs: the refusal details are part of the
// contract with the page, so every case asserts the exact text.
#include "contract/decode.h"
#include "debts/debt_contract.h"
#include "products/catalogue_contract.h"
#include "purchases/purchase_contract.h"
#include "sales/sales_contract.h"
#include "settings/settings_contract.h"
#include "today/today_contract.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

// A text that does not parse marks the test as failed but does not stop it: the caller goes on
// with a default value, so further mismatches may follow from this one.
JsonValue parse(std::string_view text)
{
    auto parsed = parse_json(text);
    if (parsed.is_error()) {
        ADD_FAILURE() << "not JSON: " << text << ": " << parsed.error().message;
        return {};
    }
    return parsed.release_value();
}

// The detail of a refused value, or "ok".
template<typename T>
std::string detail_of(std::string_view json, T* decoded = nullptr)
{
    // The record is decoded into a fresh local and moved to the caller only on success. A refused
    // value therefore leaves *decoded as it was, and an accepted one replaces the whole record,
    // not just the fields present in the JSON.
    JsonValue value = parse(json);
    T out {};
    auto outcome = decode_record(value, out);
    if (outcome.is_error())
        return outcome.error().detail;
    if (decoded)
        *decoded = std::move(out);
    return "ok";
}

// The amount is pasted in as raw JSON, so a case can put any kind of value there, and a string
// must bring its own quotes. The other two fields are valid, which leaves the amount as the only
// possible fault.
std::string expense(std::string_view amount) { return R"({"category":"other","description":"x","amount":)" + std::string(amount) + "}"; }

// label only names the case in failure output; detail is the full expected text, with "ok" for an
// accepted value.
struct Case {
    std::string label;
    std::string json;
    std::string detail;
};

// The decoder under test comes in as a plain function pointer, so callers can pass a named
// function or a lambda that captures nothing. The trace shows label and JSON, because many rows
// share one failing line.
void run_cases(std::vector<Case> const& cases, std::string (*detail)(std::string_view))
{
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label + ": " + c.json);
        EXPECT_EQ(detail(c.json), c.detail);
    }
}

// Fixes the record type and hides the second parameter of detail_of. A default argument is not
// part of a function's type, so detail_of itself would not fit the pointer that run_cases takes.
std::string expense_detail(std::string_view json) { return detail_of<CreateExpenseInput>(json); }

}

// Three outcomes depend on how the number is written and how large it is. Whole numbers within
// int64_t pass. Those beyond it that still fit 64 unsigned bits, such as 9223372036854775808, are
// integers with an invalid value. Anything larger, or written with a fraction or exponent, is
// floating point and has the wrong type, even when it is whole like 5.0. -0 is floating point too,
// since an integer has no negative zero.
TEST(DecodeIntegerField, AcceptsOnlyWholeNumbersWrittenAsIntegersWithinSigned64Bits)
{
    // The rows also fix how a floating point number is printed: the shortest digits that identify
    // it, with .0 added when it is whole. Plain notation reaches up to 1e15 and down to 1e-5, so
    // 1e15 prints as 1000000000000000.0, while 1e16 and 1.5e-7 use an exponent. A positive
    // exponent carries a plus sign.
    std::vector<Case> cases = {
        {"plain", expense("5"), "ok"},
        {"largest", expense("9223372036854775807"), "ok"},
        {"smallest", expense("-9223372036854775808"), "ok"},
        {"one past largest", expense("9223372036854775808"), "invalid value: integer `9223372036854775808`, expected int64_t"},
        {"largest unsigned", expense("18446744073709551615"), "invalid value: integer `18446744073709551615`, expected int64_t"},
        {"beyond unsigned is floating point", expense("18446744073709551616"),
         "invalid type: floating point `1.8446744073709552e+19`, expected int64_t"},
        {"below smallest is floating point", expense("-9223372036854775809"),
         "invalid type: floating point `-9.223372036854776e+18`, expected int64_t"},
        {"whole with fraction", expense("5.0"), "invalid type: floating point `5.0`, expected int64_t"},
        {"whole with exponent", expense("1e2"), "invalid type: floating point `100.0`, expected int64_t"},
        {"negative zero", expense("-0"), "invalid type: floating point `-0.0`, expected int64_t"},
        {"zero with fraction", expense("0.0"), "invalid type: floating point `0.0`, expected int64_t"},
        {"fraction", expense("1.5"), "invalid type: floating point `1.5`, expected int64_t"},
        {"ten to the fifteenth", expense("1e15"), "invalid type: floating point `1000000000000000.0`, expected int64_t"},
        {"ten to the sixteenth", expense("1e16"), "invalid type: floating point `1e+16`, expected int64_t"},
        {"small plain", expense("0.00015"), "invalid type: floating point `0.00015`, expected int64_t"},
        {"smallest plain power", expense("1e-5"), "invalid type: floating point `0.00001`, expected int64_t"},
        {"small exponent", expense("1.5e-7"), "invalid type: floating point `1.5e-7`, expected int64_t"},
        {"large exponent", expense("2.5E20"), "invalid type: floating point `2.5e+20`, expected int64_t"},
        {"negative fraction", expense("-12.25"), "invalid type: floating point `-12.25`, expected int64_t"},
        {"shortest digits", expense("0.1"), "invalid type: floating point `0.1`, expected int64_t"},
        {"string of digits", expense("\"12\""), "invalid type: string \"12\", expected int64_t"},
        {"true", expense("true"), "invalid type: boolean `true`, expected int64_t"},
        {"false", expense("false"), "invalid type: boolean `false`, expected int64_t"},
        {"null", expense("null"), "invalid type: null, expected int64_t"},
        {"array", expense("[1]"), "invalid type: sequence, expected int64_t"},
        {"object", expense("{}"), "invalid type: map, expected int64_t"},
    };
    run_cases(cases, expense_detail);
}

// An accepted limit must arrive unchanged, not merely be accepted. The array form takes the fields
// by position, amount first, whereas expense() writes amount last because key order does not
// matter in an object.
TEST(DecodeIntegerField, KeepsTheValue)
{
    CreateExpenseInput out;
    ASSERT_EQ(detail_of(expense("-9223372036854775808"), &out), "ok");
    EXPECT_EQ(out.amount, INT64_MIN);
    ASSERT_EQ(detail_of(R"([5000, "other", "điện"])", &out), "ok");
    EXPECT_EQ(out.amount, 5000);
    EXPECT_EQ(out.category, "other");
    EXPECT_EQ(out.description, "điện");
}

TEST(DecodeFoundString, EscapesTheFoundTextLikeADebugQuote)
{
    std::vector<Case> cases = {
        {"quote and backslash", R"("a\"b\\c")", R"(string "a\"b\\c")"},
        {"tab, return, line feed, NUL", R"("\t\r\n\u0000")", R"(string "\t\r\n\0")"},
        {"other control characters", R"("\u0007\b\f\u001f\u007f")", R"(string "\u{7}\u{8}\u{c}\u{1f}\u{7f}")"},
        {"Vietnamese and emoji stay", R"("Trứng gà 📦 'x'")", R"(string "Trứng gà 📦 'x'")"},
        {"no-break and other spaces", "\"a\u00a0b\u3000c d\"", R"(string "a\u{a0}b\u{3000}c d")"},
        {"combining mark", "\"e\u0301\"", R"(string "e\u{301}")"},
        {"format character", "\"a\u200bb\u00adc\"", R"(string "a\u{200b}b\u{ad}c")"},
        {"line and paragraph separators", "\"\u2028\u2029\"", R"(string "\u{2028}\u{2029}")"},
        {"private use", "\"\ue000\"", R"(string "\u{e000}")"},
        {"unassigned", "\"\U000e0080\"", R"(string "\u{e0080}")"},
        {"empty", R"("")", R"(string "")"},
    };
    // The rows hold only the middle part of the message, so the loop adds the fixed beginning and
    // end itself instead of using run_cases.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(expense_detail(expense(c.json)), "invalid type: " + c.detail + ", expected int64_t");
    }
}

// Only the last value of a repeated key is decoded. The earlier "x" would be refused as an amount
// but is replaced by 7 before anything looks at it; in the opposite order the good 7 is lost and
// "x" is refused.
TEST(DecodeRecord, RepeatedKeyKeepsItsLastValue)
{
    CreateExpenseInput out;
    EXPECT_EQ(detail_of(R"({"amount":"x","category":"other","description":"d","amount":7})", &out), "ok");
    EXPECT_EQ(out.amount, 7);
    EXPECT_EQ(detail_of<CreateExpenseInput>(R"({"amount":7,"category":"other","description":"d","amount":"x"})"),
              R"(invalid type: string "x", expected int64_t)");
}

// Faults are found in two passes. Present values are checked first, in the byte order of their
// keys, and only if all of them fit are absent keys looked for, in declaration order. With
// partyKind 1 and accountId "3" both are wrong, but accountId sorts first, so the message is about
// the string "3" and not the integer 1.
TEST(DecodeRecord, ReportsTheBadValueWhoseKeySortsFirstThenTheFirstAbsentKey)
{
    std::vector<Case> cases = {
        {"accountId sorts before partyKind", R"({"partyKind":1,"note":"","operation":"payment","amount":1,"accountId":"3"})",
         R"(invalid type: string "3", expected int64_t)"},
        {"amount before note", R"({"note":5,"amount":1.5,"partyKind":"customer"})",
         "invalid type: floating point `1.5`, expected int64_t"},
        {"bad value before an absent key", R"({"note":5})", "invalid type: integer `5`, expected a string"},
        {"absent keys in declaration order", R"({"note":"","amount":1})", "missing field `partyKind`"},
        {"absent later key", R"({"partyKind":"customer","accountId":1,"amount":1,"note":""})", "missing field `operation`"},
        {"empty object", "{}", "missing field `partyKind`"},
        {"a key in other case is another key", R"({"PartyKind":"customer","accountId":1,"operation":"payment","amount":1,"note":""})",
         "missing field `partyKind`"},
    };
    run_cases(cases, [](std::string_view json) { return detail_of<RecordDebtTransactionInput>(json); });

    // Byte order: upper-case letters sort before lower-case ones.
    EXPECT_EQ(detail_of<StockAdjustmentInput>(R"({"productId":"1","actualStock":1.5,"reason":"x"})"),
              "invalid type: floating point `1.5`, expected int64_t");
    // reason is the last field declared, yet its bad value is reported before the absence of
    // productId and actualStock. Without a bad value, as in the next line, the first absent field
    // is named.
    EXPECT_EQ(detail_of<StockAdjustmentInput>(R"({"reason":7})"), "invalid type: integer `7`, expected a string");
    EXPECT_EQ(detail_of<StockAdjustmentInput>(R"({"actualStock":1})"), "missing field `productId`");
}

// Keys match exactly, so ProductId is just another unknown key, and its string value neither
// causes a refusal nor overwrites the 3 in productId. Nested values under unknown keys are skipped
// as well, even ones that would fit no field.
TEST(DecodeRecord, IgnoresUnknownKeysWithoutLookingAtTheirValues)
{
    StockAdjustmentInput out;
    EXPECT_EQ(detail_of(R"({"productId":3,"zzz":[1.5,{"x":null}],"actualStock":4,"ProductId":"x","reason":"đếm lại","database":1})",
                        &out),
              "ok");
    EXPECT_EQ(out.product_id, 3);
    EXPECT_EQ(out.actual_stock, 4);
    EXPECT_EQ(out.reason, "đếm lại");
}

// In the array form each element is checked against the field at its position before the length is
// judged. In [1.5, 2] the fraction is reported although the array is also too short, and in [1, 2,
// "x", 4] the string is reported although it is too long. Too few elements name the record and its
// field count; too many give only the actual length.
TEST(DecodeRecord, ArrayFormByPositionThenLength)
{
    std::vector<Case> cases = {
        {"three integers", "[1, 2, 3000]", "ok"},
        {"short", "[1, 2]", "invalid length 2, expected struct SaleLineInput with 3 elements"},
        {"empty", "[]", "invalid length 0, expected struct SaleLineInput with 3 elements"},
        {"long", "[1, 2, 3, 4]", "invalid length 4, expected fewer elements in array"},
        {"element fault before short length", "[1.5, 2]", "invalid type: floating point `1.5`, expected int64_t"},
        {"element fault before long length", "[1, 2, \"x\", 4]", R"(invalid type: string "x", expected int64_t)"},
        {"neither object nor array", "5", "invalid type: integer `5`, expected struct SaleLineInput"},
        {"null", "null", "invalid type: null, expected struct SaleLineInput"},
        {"string", "\"x\"", "invalid type: string \"x\", expected struct SaleLineInput"},
    };
    run_cases(cases, [](std::string_view json) { return detail_of<SaleLineInput>(json); });

    // Three different numbers show that each position lands in its own field.
    SaleLineInput line;
    ASSERT_EQ(detail_of("[1, 2, 3000]", &line), "ok");
    EXPECT_EQ(line.product_id, 1);
    EXPECT_EQ(line.quantity, 2);
    EXPECT_EQ(line.unit_price, 3000);

    // The name and the field count in the message follow the record type, here CreateExpenseInput
    // with its own 3 fields.
    EXPECT_EQ(detail_of<CreateExpenseInput>(R"([5000, "other"])"), "invalid length 2, expected struct CreateExpenseInput with 3 elements");
    EXPECT_EQ(detail_of<CreateExpenseInput>(R"([5000, "other", "x", 1])"), "invalid length 4, expected fewer elements in array");
}

TEST(DecodeRecord, NestedRecordsAndListsAtEveryDepth)
{
    // The receipt and the line inside it are both given by position, so the two forms work at
    // every level independently of each other.
    CreatePurchaseInput receipt;
    ASSERT_EQ(detail_of(R"(["2026-01-02", "", "", "paid", [[7, 2, 15000]]])", &receipt), "ok");
    ASSERT_EQ(receipt.items.size(), 1u);
    EXPECT_EQ(receipt.items[0].product_id, 7);
    EXPECT_EQ(receipt.items[0].quantity, 2);
    EXPECT_EQ(receipt.items[0].unit_cost, 15000);

    // The text stops right after "items": so that each check can supply its own value and the
    // closing brace.
    std::string head = R"({"purchaseDate":"d","supplierName":"","note":"","paymentStatus":"paid","items":)";
    EXPECT_EQ(detail_of<CreatePurchaseInput>(head + "[]}"), "ok");
    // A fault inside a list element is reported in the element's own terms, with neither its index
    // nor the outer field. The first line is complete, so the missing unitCost belongs to the
    // second.
    EXPECT_EQ(detail_of<CreatePurchaseInput>(head + R"([{"productId":1,"quantity":1,"unitCost":1},{"productId":1,"quantity":1}]})"),
              "missing field `unitCost`");
    EXPECT_EQ(detail_of<CreatePurchaseInput>(head + "[5]}"), "invalid type: integer `5`, expected struct PurchaseLineInput");
    // A list field accepts only an array. An object is not read as one, and null does not stand
    // for an empty list.
    EXPECT_EQ(detail_of<CreatePurchaseInput>(head + "{}}"), "invalid type: map, expected a sequence");
    EXPECT_EQ(detail_of<CreatePurchaseInput>(head + "null}"), "invalid type: null, expected a sequence");
}

// Absent and null both decode to no draft id, while an empty string is a real value and stays
// distinct from none. A value of the wrong type is still refused, so being optional does not make
// the field lenient.
TEST(DecodeCheckoutInput, DraftIdAbsentOrNullMeansNone)
{
    // This fragment has no opening brace, so it can follow either the brace itself or a draftId
    // entry that ends in a comma.
    std::string rest = R"("customerName":"","customerPhone":"","note":"","paymentMethod":"cash","cashReceived":0,"items":[])";
    CheckoutInput out;
    // The old id is set so that the next check cannot pass merely because the field started out
    // empty.
    out.draft_id = "left over";
    ASSERT_EQ(detail_of("{" + rest + "}", &out), "ok");
    EXPECT_FALSE(out.draft_id.has_value());
    out.draft_id = "left over";
    ASSERT_EQ(detail_of(R"({"draftId":null,)" + rest + "}", &out), "ok");
    EXPECT_FALSE(out.draft_id.has_value());
    ASSERT_EQ(detail_of(R"({"draftId":"",)" + rest + "}", &out), "ok");
    EXPECT_EQ(out.draft_id, std::optional<std::string>(""));
    EXPECT_EQ(detail_of<CheckoutInput>(R"({"draftId":5,)" + rest + "}"), "invalid type: integer `5`, expected a string");

    // By position the draft needs its place like every other field.
    ASSERT_EQ(detail_of(R"([null, "", "", "", "cash", 0, []])", &out), "ok");
    EXPECT_FALSE(out.draft_id.has_value());
    // These six values fit the first six fields, from the draft id to the cash received, so only
    // the length is wrong. In the next line the draft id is left out, which shifts everything by
    // one: "cash" lands in the note and 0 in the payment method, where a string is expected.
    EXPECT_EQ(detail_of<CheckoutInput>(R"(["", "", "", "", "cash", 0])"), "invalid length 6, expected struct CheckoutInput with 7 elements");
    EXPECT_EQ(detail_of<CheckoutInput>(R"(["", "", "", "cash", 0, []])"), "invalid type: integer `0`, expected a string");
}

// Unsigned targets follow the same split as signed ones. An integer outside the range, such as -1
// for size_t or 256 for uint8_t, is an invalid value, while a number written with a fraction has
// an invalid type even when it is 0.0.
TEST(DecodeIndexAndBytes, UnsignedIndexAndByteElements)
{
    // The product is written by position to keep the text short; its nine elements are all valid,
    // so any refusal below comes from the images or the cover index.
    std::string head = R"({"product":["n","",1,1,1,"cái",0,"active",[]],"images":)";
    auto create = [&](std::string_view images, std::string_view cover) {
        return detail_of<CreateProductInput>(head + std::string(images) + R"(,"coverImageIndex":)" + std::string(cover) + "}");
    };
    EXPECT_EQ(create("[]", "18446744073709551615"), "ok");
    EXPECT_EQ(create("[]", "-1"), "invalid value: integer `-1`, expected size_t");
    EXPECT_EQ(create("[]", "0.0"), "invalid type: floating point `0.0`, expected size_t");
    EXPECT_EQ(create("[]", "\"0\""), "invalid type: string \"0\", expected size_t");

    // Wraps the byte list in one image that is otherwise valid, with cover index 0. Elements are
    // checked from left to right and the first bad one ends the decoding: in [1, 300, null] the
    // message is about 300 and the null is not mentioned. Bytes must come as a list of numbers, so
    // a string is refused outright.
    auto image = [&](std::string_view bytes) { return create(R"([{"originalName":"a.png","mimeType":"","bytes":)" + std::string(bytes) + "}]", "0"); };
    EXPECT_EQ(image("[0, 9, 10, 255]"), "ok");
    EXPECT_EQ(image("[]"), "ok");
    EXPECT_EQ(image("[1, 256]"), "invalid value: integer `256`, expected uint8_t");
    EXPECT_EQ(image("[1, -1]"), "invalid value: integer `-1`, expected uint8_t");
    EXPECT_EQ(image("[1, 2.0]"), "invalid type: floating point `2.0`, expected uint8_t");
    EXPECT_EQ(image("[1, 300, null]"), "invalid value: integer `300`, expected uint8_t");
    EXPECT_EQ(image("\"aGk=\""), "invalid type: string \"aGk=\", expected a sequence");

    CreateProductInput out;
    // The image is given by position inside an object, and its values include both ends of the
    // byte range, 0 and 255.
    ASSERT_EQ(detail_of(head + R"([["a.png","image/png",[0, 9, 10, 255]]],"coverImageIndex":0})", &out), "ok");
    ASSERT_EQ(out.images.size(), 1u);
    EXPECT_EQ(out.images[0].bytes, (std::vector<uint8_t> {0, 9, 10, 255}));
    EXPECT_EQ(out.product.unit, "cái");
}

// The flag has to be present and has to be a JSON boolean. Unlike the draft id of a checkout, null
// does not count as absent here, and 1 is not taken as true. An empty byte list is accepted as it
// stands.
TEST(DecodeQrSettings, BooleanFieldAndBytes)
{
    std::string head = R"({"bankName":"","accountNumber":"","accountHolder":"","qrImageMimeType":"","qrImageBytes":[])";
    EXPECT_EQ(detail_of<QrSettingsInput>(head + "}"), "missing field `removeImage`");
    EXPECT_EQ(detail_of<QrSettingsInput>(head + R"(,"removeImage":null})"), "invalid type: null, expected a boolean");
    EXPECT_EQ(detail_of<QrSettingsInput>(head + R"(,"removeImage":1})"), "invalid type: integer `1`, expected a boolean");
    QrSettingsInput out;
    ASSERT_EQ(detail_of(head + R"(,"removeImage":true})", &out), "ok");
    EXPECT_TRUE(out.remove_image);
    EXPECT_TRUE(out.qr_image_bytes.empty());
    EXPECT_EQ(detail_of<PrinterSettingsInput>(R"({"printerName":"","paperSize":80})"), "invalid type: integer `80`, expected a string");
}

namespace {

// One type's keys in declaration order with a value that fits each.
struct TypeShape {
    // name must equal the record name that appears in refusals, because the expected messages are
    // built from it. fields must be in declaration order, since the array form and its checks rely
    // on position. Each value is a ready piece of JSON.
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string (*detail)(std::string_view);
};

// Gives every record type a function with exactly one parameter, whose address fits
// TypeShape::detail. detail_of has a second, defaulted parameter and would not convert.
template<typename T>
std::string detail_for(std::string_view json)
{
    return detail_of<T>(json);
}

// Writes the fields as an object and leaves out the one at index skip. An index past the end, such
// as the field count, leaves out nothing.
std::string as_object(TypeShape const& shape, size_t skip)
{
    std::string out = "{";
    for (size_t i = 0; i < shape.fields.size(); ++i) {
        if (i == skip)
            continue;
        // The comma depends on what has been written, not on the index, so the text stays valid
        // when field 0 is the one skipped.
        if (out.size() > 1)
            out += ',';
        out += '"' + shape.fields[i].first + "\":" + shape.fields[i].second;
    }
    return out + "}";
}

std::string as_array(TypeShape const& shape)
{
    std::string out = "[";
    for (size_t i = 0; i < shape.fields.size(); ++i)
        out += (i ? "," : "") + shape.fields[i].second;
    return out + "]";
}

}

// Catches a misspelt key, a field in the wrong position and a wrong count.
TEST(DecodeEveryType, KeysPositionsAndCounts)
{
    // The strings below are JSON fragments, so a text value carries its own quotes. fields and
    // images are nested records in array form, which lets the larger types be filled in a single
    // line.
    std::string const text = "\"t\"";
    std::string const integer = "1";
    std::string const fields = R"(["n","",1,1,1,"u",0,"active",[["hộp",10,1000]]])";
    std::string const images = R"([["a","image/png",[1,2]]])";
    std::vector<TypeShape> shapes = {
        {"ProductConversionUnitInput", {{"unit", text}, {"factor", integer}, {"salePrice", integer}}, detail_for<ProductConversionUnitInput>},
        {"ProductFieldsInput",
         {{"name", text}, {"barcode", text}, {"salePrice", integer}, {"latestCost", integer}, {"stock", integer}, {"unit", text},
          {"lowStock", integer}, {"status", text}, {"conversionUnits", "[]"}},
         detail_for<ProductFieldsInput>},
        {"ImageUpload", {{"originalName", text}, {"mimeType", text}, {"bytes", "[1]"}}, detail_for<ImageUpload>},
        {"CreateProductInput", {{"product", fields}, {"images", images}, {"coverImageIndex", integer}}, detail_for<CreateProductInput>},
        {"UpdateProductInput",
         {{"id", integer}, {"product", fields}, {"retainedImageIds", "[1,2]"}, {"newImages", images}, {"coverImageIndex", integer}},
         detail_for<UpdateProductInput>},
        {"StockAdjustmentInput", {{"productId", integer}, {"actualStock", integer}, {"reason", text}}, detail_for<StockAdjustmentInput>},
        {"ProductStatusInput", {{"productIds", "[1]"}, {"status", text}}, detail_for<ProductStatusInput>},
        {"SaleLineInput", {{"productId", integer}, {"quantity", integer}, {"unitPrice", integer}}, detail_for<SaleLineInput>},
        {"SaleDraftInput",
         {{"id", text}, {"label", text}, {"customerName", text}, {"customerPhone", text}, {"note", text}, {"paymentMethod", text},
          {"cashReceived", integer}, {"items", "[[1,2,3]]"}},
         detail_for<SaleDraftInput>},
        {"CheckoutInput",
         {{"draftId", text}, {"customerName", text}, {"customerPhone", text}, {"note", text}, {"paymentMethod", text},
          {"cashReceived", integer}, {"items", "[]"}},
         detail_for<CheckoutInput>},
        {"SaleHistoryFilter", {{"fromDate", text}, {"toDate", text}, {"keyword", text}}, detail_for<SaleHistoryFilter>},
        {"ReturnLineInput", {{"saleOrderItemId", integer}, {"quantity", integer}}, detail_for<ReturnLineInput>},
        {"SaleReturnInput", {{"saleOrderId", integer}, {"note", text}, {"items", "[[1,1]]"}}, detail_for<SaleReturnInput>},
        {"PurchaseLineInput", {{"productId", integer}, {"quantity", integer}, {"unitCost", integer}}, detail_for<PurchaseLineInput>},
        {"CreatePurchaseInput",
         {{"purchaseDate", text}, {"supplierName", text}, {"note", text}, {"paymentStatus", text}, {"items", "[[1,2,3]]"}},
         detail_for<CreatePurchaseInput>},
        {"PurchaseHistoryFilter", {{"fromDate", text}, {"toDate", text}, {"supplier", text}, {"paymentStatus", text}},
         detail_for<PurchaseHistoryFilter>},
        {"DebtAccountFilter", {{"partyKind", text}, {"keyword", text}}, detail_for<DebtAccountFilter>},
        {"CreateDebtAccountInput", {{"partyKind", text}, {"name", text}, {"phone", text}, {"note", text}}, detail_for<CreateDebtAccountInput>},
        {"DebtHistoryFilter", {{"partyKind", text}, {"accountId", integer}}, detail_for<DebtHistoryFilter>},
        {"RecordDebtTransactionInput",
         {{"partyKind", text}, {"accountId", integer}, {"operation", text}, {"amount", integer}, {"note", text}},
         detail_for<RecordDebtTransactionInput>},
        {"AdjustDebtBalanceInput", {{"partyKind", text}, {"accountId", integer}, {"newBalance", integer}, {"reason", text}},
         detail_for<AdjustDebtBalanceInput>},
        {"CreateExpenseInput", {{"amount", integer}, {"category", text}, {"description", text}}, detail_for<CreateExpenseInput>},
        {"ReportFilter", {{"fromDate", text}, {"toDate", text}}, detail_for<ReportFilter>},
        {"RestoreBackupInput", {{"backupId", integer}, {"confirmation", text}}, detail_for<RestoreBackupInput>},
        {"StoreSettingsInput", {{"storeName", text}, {"storePhone", text}, {"storeAddress", text}}, detail_for<StoreSettingsInput>},
        {"PrinterSettingsInput", {{"printerName", text}, {"paperSize", text}}, detail_for<PrinterSettingsInput>},
        {"QrSettingsInput",
         {{"bankName", text}, {"accountNumber", text}, {"accountHolder", text}, {"qrImageMimeType", text}, {"qrImageBytes", "[137,80]"},
          {"removeImage", "false"}},
         detail_for<QrSettingsInput>},
    };
    // Pins the number of rows, so a row that is added or lost has to be reflected here as well.
    EXPECT_EQ(shapes.size(), 27u);
    for (auto const& shape : shapes) {
        SCOPED_TRACE(shape.name);
        size_t count = shape.fields.size();
        // Passing count as the index to skip keeps every field. The complete record must be
        // accepted both by key and by position before its altered forms say anything.
        EXPECT_EQ(shape.detail(as_object(shape, count)), "ok");
        EXPECT_EQ(shape.detail(as_array(shape)), "ok");
        EXPECT_EQ(shape.detail("[]"), "invalid length 0, expected struct " + shape.name + " with " + std::to_string(count) + " elements");
        std::string longer = as_array(shape);
        // The extra element goes in just before the closing bracket. All the elements ahead of it
        // fit, so the length is the only fault: a type with 2 fields gets 3 elements and must
        // answer "invalid length 3".
        longer.insert(longer.size() - 1, ",0");
        EXPECT_EQ(shape.detail(longer), "invalid length " + std::to_string(count + 1) + ", expected fewer elements in array");
        EXPECT_EQ(shape.detail("true"), "invalid type: boolean `true`, expected struct " + shape.name);
        // Leaves out one key at a time. The remaining values are valid, so the refusal must name
        // exactly the key that is gone; a misspelt key in the decoder would already have failed
        // the complete object above.
        for (size_t i = 0; i < count; ++i) {
            if (shape.name == "CheckoutInput" && i == 0)
                continue;  // the one field that may be absent
            EXPECT_EQ(shape.detail(as_object(shape, i)), "missing field `" + shape.fields[i].first + "`");
        }
    }
}

// The shape test gives fields of one type the same value, so two swapped integers would go
// unnoticed there. Here the neighbouring fields carry different values, and each is read back from
// the member it belongs to.
TEST(DecodeEveryType, KeepsEveryValueInItsField)
{
    UpdateProductInput update;
    ASSERT_EQ(detail_of(R"({"id":9,"product":{"name":"Nước","barcode":"893","salePrice":12000,"latestCost":9000,"stock":40,)"
                        R"("unit":"chai","lowStock":5,"status":"active","conversionUnits":[{"unit":"thùng","factor":24,"salePrice":270000}]},)"
                        R"("retainedImageIds":[3,-4],"newImages":[{"originalName":"a.webp","mimeType":"image/webp","bytes":[82,73]}],)"
                        R"("coverImageIndex":2})",
                        &update),
              "ok");
    EXPECT_EQ(update.id, 9);
    EXPECT_EQ(update.product.name, "Nước");
    EXPECT_EQ(update.product.barcode, "893");
    EXPECT_EQ(update.product.sale_price, 12000);
    EXPECT_EQ(update.product.latest_cost, 9000);
    EXPECT_EQ(update.product.stock, 40);
    EXPECT_EQ(update.product.low_stock, 5);
    EXPECT_EQ(update.product.status, "active");
    ASSERT_EQ(update.product.conversion_units.size(), 1u);
    EXPECT_EQ(update.product.conversion_units[0].unit, "thùng");
    EXPECT_EQ(update.product.conversion_units[0].factor, 24);
    EXPECT_EQ(update.product.conversion_units[0].sale_price, 270000);
    EXPECT_EQ(update.retained_image_ids, (std::vector<int64_t> {3, -4}));
    ASSERT_EQ(update.new_images.size(), 1u);
    EXPECT_EQ(update.new_images[0].original_name, "a.webp");
    EXPECT_EQ(update.new_images[0].mime_type, "image/webp");
    EXPECT_EQ(update.new_images[0].bytes, (std::vector<uint8_t> {82, 73}));
    EXPECT_EQ(update.cover_image_index, 2u);

    // Decoding checks types and not meaning: a capitalised party kind, account 0, the largest
    // possible amount and a note of two spaces all pass and arrive unchanged, without trimming or
    // case folding.
    RecordDebtTransactionInput debt;
    ASSERT_EQ(detail_of(R"(["Customer", 0, "payment", 9223372036854775807, "  "])", &debt), "ok");
    EXPECT_EQ(debt.party_kind, "Customer");
    EXPECT_EQ(debt.account_id, 0);
    EXPECT_EQ(debt.operation, "payment");
    EXPECT_EQ(debt.amount, INT64_MAX);
    EXPECT_EQ(debt.note, "  ");

    // The byte list ends in 0 to show that a zero is kept as data and does not end the list.
    QrSettingsInput qr;
    ASSERT_EQ(detail_of(R"(["b", "n", "h", "image/png", [137, 80, 0], true])", &qr), "ok");
    EXPECT_EQ(qr.bank_name, "b");
    EXPECT_EQ(qr.account_number, "n");
    EXPECT_EQ(qr.account_holder, "h");
    EXPECT_EQ(qr.qr_image_mime_type, "image/png");
    EXPECT_EQ(qr.qr_image_bytes, (std::vector<uint8_t> {137, 80, 0}));
    EXPECT_TRUE(qr.remove_image);

    // The outer record is given by position and its line by key, so both forms mix within one
    // value. In the raw literal \n is a JSON escape, which the reader turns into a real line feed.
    SaleDraftInput draft;
    ASSERT_EQ(detail_of(R"(["id1","Đơn 1","An","090","ghi\nchú","cash",50000,[{"productId":1,"quantity":2,"unitPrice":3}]])", &draft), "ok");
    EXPECT_EQ(draft.label, "Đơn 1");
    EXPECT_EQ(draft.customer_name, "An");
    EXPECT_EQ(draft.customer_phone, "090");
    EXPECT_EQ(draft.note, "ghi\nchú");
    EXPECT_EQ(draft.payment_method, "cash");
    EXPECT_EQ(draft.cash_received, 50000);
    ASSERT_EQ(draft.items.size(), 1u);
    EXPECT_EQ(draft.items[0].unit_price, 3);
}

// The refusal's text, or "decoded".
template<typename T>
std::string refusal_of(Result<T, Refusal> decoded)
{
    return decoded.is_error() ? decoded.error().text : "decoded";
}

// A refusal becomes an empty optional, so comparing it with an expected value fails cleanly
// instead of reading a value that is not there. The result is taken by copy or move because
// release_value takes the value out of it.
template<typename T>
std::optional<T> value_of(Result<T, Refusal> decoded)
{
    if (decoded.is_error())
        return std::nullopt;
    return decoded.release_value();
}

// A refusal at this level names the argument and the command and then appends the decoder's own
// detail. Problems in finding the argument get the same opening, so every text here starts in one
// way.
TEST(DecodeArgument, LookupAndWrappedRefusals)
{
    JsonValue object = parse(R"({"input":null,"name":5,"imageId":"7","id":1.0,"big":9223372036854775808,"ok":-1,"n":"Hộp"})");
    // args only points at the parsed object, which therefore has to outlive it. The flag says
    // whether the call carried raw bytes instead of JSON.
    CommandArguments args {false, &object};

    // The key exists and its value is null, so the refusal is about the type. Only a key that is
    // not there at all gives the text about a missing required key.
    EXPECT_EQ(refusal_of(decode_argument<CheckoutInput>("sale_checkout", "input", args)),
              "invalid args `input` for command `sale_checkout`: invalid type: null, expected struct CheckoutInput");
    EXPECT_EQ(refusal_of(decode_argument<std::string>("unit_create", "name", args)),
              "invalid args `name` for command `unit_create`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(refusal_of(decode_argument<int64_t>("product_image_read", "imageId", args)),
              "invalid args `imageId` for command `product_image_read`: invalid type: string \"7\", expected int64_t");
    EXPECT_EQ(refusal_of(decode_argument<int64_t>("product_image_read", "id", args)),
              "invalid args `id` for command `product_image_read`: invalid type: floating point `1.0`, expected int64_t");
    EXPECT_EQ(refusal_of(decode_argument<int64_t>("product_image_read", "big", args)),
              "invalid args `big` for command `product_image_read`: invalid value: integer `9223372036854775808`, expected int64_t");
    EXPECT_EQ(value_of(decode_argument<int64_t>("x", "ok", args)), std::optional<int64_t>(-1));
    EXPECT_EQ(value_of(decode_argument<std::string>("x", "n", args)), std::optional<std::string>("Hộp"));
    // The object has name but not Name, and the lookup is exact, so the key counts as missing.
    EXPECT_EQ(refusal_of(decode_argument<std::string>("unit_create", "Name", args)),
              "invalid args `Name` for command `unit_create`: command unit_create missing required key Name");

    // Arguments that are JSON but not an object hold no keys, so the answer is the same as for an
    // object without the key.
    JsonValue not_object = parse("[1]");
    EXPECT_EQ(refusal_of(decode_argument<ReportFilter>("report_summary", "filter", CommandArguments {false, &not_object})),
              "invalid args `filter` for command `report_summary`: command report_summary missing required key filter");
    // With a bytes payload there is no JSON value and the pointer is null. The flag must therefore
    // be looked at before the value, and it leads to a text of its own.
    EXPECT_EQ(refusal_of(decode_argument<ReportFilter>("report_summary", "filter", CommandArguments {true, nullptr})),
              "invalid args `filter` for command `report_summary`: command report_summary expected a value for key filter but the "
              "IPC call used a bytes payload");
}

TEST(JsonReader, RefusesWhatIsNotJson)
{
    // Besides broken structure and malformed numbers, the list has strings that look almost right:
    // one with a raw tab, which JSON wants escaped, one with half of a surrogate pair, and one
    // with a byte that is not UTF-8. 1e400 is well formed but too large for a double.
    for (std::string_view text : {"", "{", "[1,]", "{\"a\":1,}", "01", "1.", ".5", "-", "+1", "1e", "nul", "\"a", "\"\t\"", "\"\\x\"",
                                  "\"\\ud800\"", "{\"a\" 1}", "[1 2]", "1 2", "\"\xff\"", "1e400", "{1:2}"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(parse_json(text).is_error());
    }
    // The brackets are balanced, so this is valid JSON by its grammar and is refused only because
    // 200 levels are deeper than the reader allows.
    std::string deep(200, '[');
    EXPECT_TRUE(parse_json(deep + std::string(200, ']')).is_error());
}

TEST(JsonReader, ReadsEscapesAndMixedArrays)
{
    JsonValue value = parse(R"( {"s":"\u00e1\ud83d\udce6\/\"","a":[1,255,256,-1,"x"],"b":[ 0 , 7 ]} )");
    EXPECT_EQ(value.find("s")->as_string(), "á📦/\"");
    // find returns a pointer into value, so value must stay alive while the pointer is used.
    JsonValue const* mixed = value.find("a");
    ASSERT_EQ(mixed->array_size(), 5u);
    EXPECT_EQ(mixed->array_element(1).as_positive(), 255u);
    EXPECT_EQ(mixed->array_element(2).as_positive(), 256u);
    EXPECT_EQ(mixed->array_element(3).as_negative(), -1);
    EXPECT_TRUE(value.find("b")->array_bytes().has_value());
}

TEST(JsonReader, NumbersBelowTheSmallestDoubleReadAsZero)
{
    // Columns: text, the double read. Underflow is the nearest double, as
    // JSON allows; overflow ("1e400" above) stays refused.
    struct Case { std::string_view text; double value; bool negative; };
    // 2e-324 lies below half of the smallest subnormal, about 4.9e-324, and so rounds to zero,
    // while 4e-320 is still representable. The very long exponents would not fit any integer type,
    // so the reader must cope with them without overflowing.
    Case const cases[] = {
        {"1e-400", 0.0, false},
        {"-1e-400", 0.0, true},
        {"2e-324", 0.0, false},
        {"0.000001e-320", 0.0, false},
        {"1e-99999999999999999999", 0.0, false},
        {"123456789e-100000000000000000000000", 0.0, false},
        {"4e-320", 4e-320, false},  // a subnormal, read as before
    };
    for (auto const& [text, value, negative] : cases) {
        SCOPED_TRACE(text);
        auto parsed = parse_json(text);
        ASSERT_FALSE(parsed.is_error());
        JsonValue const& number = parsed.value();
        // A number that underflows stays floating point and does not turn into the integer 0.
        ASSERT_EQ(number.kind(), JsonValue::Kind::Float);
        EXPECT_EQ(number.as_float(), value);
        // -0.0 compares equal to 0.0, so the comparison above cannot see the sign and it is
        // checked separately.
        EXPECT_EQ(std::signbit(number.as_float()), negative);
    }
    // What counts is the size of the number and not the look of its parts: 0.001e312 starts with a
    // small fraction but equals 1e309, beyond the largest double of about 1.8e308. Overflow is
    // refused for negative numbers too.
    for (std::string_view text : {"1e400", "-1e400", "1000e99999", "0.001e312"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(parse_json(text).is_error());
    }
}
