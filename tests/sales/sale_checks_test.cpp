/*
 * Tests the checks that look at sale input alone, without a database: lines, draft ids, payment
 * methods, phones, notes and lookup dates. Most are tables of inputs with the expected message or
 * the cleaned value, chosen on both sides of a limit. They also fix how strict a check is: some
 * clean their input first, others take it exactly as sent or refuse it.
 */
#include "sales/sale_checks.h"
#include "sales/sales_messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A template because the checks return different value types; the error is compared in the same
// way for each.
template<typename T>
void expect_refused(Result<T> const& result, std::string_view message)
{
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), validation(message));
}

}

TEST(SaleChecks, LinesAreCheckedInOrderWithTheirBoundaries)
{
    constexpr int64_t e9 = 1'000'000'000, e12 = 1'000'000'000'000;
    struct Case {
        char const* label;
        std::vector<SaleLineInput> lines;
        char const* message;  // nullptr: accepted
    };
    // A line is checked for ids, ranges and repeats before its total. 10^6 x 10^9 is exactly 10^15
    // and passes, one more unit does not. 10^9 x 10^12 = 10^21 is beyond a signed 64-bit number
    // (about 9.2 x 10^18), so the limit has to be tested without forming that product. The last
    // case shows that checking stops at the first bad line, whatever follows.
    Case const cases[] = {
        {"total exactly 10^15", {{1, 1'000'000, e9}}, nullptr},
        {"largest quantity and price one by one", {{1, e9, 1}, {2, 1, e12}}, nullptr},
        {"total one step above 10^15", {{1, 1'000'001, e9}}, sales_messages::line_total_too_large},
        {"10^9 x 10^12 overflows 64 bits", {{1, e9, e12}}, sales_messages::line_total_too_large},
        {"product id 0", {{0, 1, 1}}, sales_messages::lines_invalid},
        {"quantity 0", {{1, 0, 1}}, sales_messages::lines_invalid},
        {"quantity above 10^9", {{1, e9 + 1, 1}}, sales_messages::lines_invalid},
        {"price 0", {{1, 1, 0}}, sales_messages::lines_invalid},
        {"price above 10^12", {{1, 1, e12 + 1}}, sales_messages::lines_invalid},
        {"negative quantity", {{1, -5, 1}}, sales_messages::lines_invalid},
        {"repeat wins over its own total", {{1, 1, 1}, {1, e9, e12}}, sales_messages::lines_invalid},
        {"first failing line decides", {{1, e9, e12}, {2, 0, 1}}, sales_messages::line_total_too_large},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = check_sale_lines(c.lines, EmptyLines::Refused);
        if (c.message)
            expect_refused(result, c.message);
        else
            EXPECT_FALSE(result.is_error());
    }
}

TEST(SaleChecks, LineCountComesFirst)
{
    std::vector<SaleLineInput> lines;
    // The ids must differ, since a repeated product would be refused for another reason than the
    // count.
    for (int64_t id = 1; id <= 200; ++id)
        lines.push_back({id, 1, 1000});
    EXPECT_FALSE(check_sale_lines(lines, EmptyLines::Refused).is_error());
    lines.push_back({1, 0, 0});  // line 201, itself invalid: the count still decides
    // The flag decides about an empty list only; 201 lines are too many under both values.
    for (EmptyLines empty : {EmptyLines::Allowed, EmptyLines::Refused})
        expect_refused(check_sale_lines(lines, empty), "Mỗi đơn được có tối đa 200 mặt hàng.");

    EXPECT_FALSE(check_sale_lines({}, EmptyLines::Allowed).is_error());
    expect_refused(check_sale_lines({}, EmptyLines::Refused), sales_messages::no_lines);
}

TEST(SaleChecks, DraftIdsInTheirFourForms)
{
    std::string const canonical = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // Hyphenated, 32 plain digits, braces, and the urn:uuid: prefix, all brought to the same
    // lower-case text. The literal with the control character is split because a \x escape takes
    // in every hexadecimal digit that follows it.
    char const* accepted[] = {
        "0f8fad5b-d9cb-469f-a165-70867728950e",
        "  0F8FAD5B-D9CB-469F-A165-70867728950E \t",
        "0f8fad5bd9cb469fa16570867728950e",
        "{0f8fad5b-d9cb-469f-a165-70867728950e}",
        "urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e",
        "urn:uuid:0F8FAD5B-D9CB-469F-A165-70867728950E",
        "0f8fad5b-d9cb-469f-a165-7086772\x01" "8950e",  // controls are dropped before reading
    };
    for (char const* text : accepted) {
        SCOPED_TRACE(text);
        auto result = check_draft_id(text);
        ASSERT_FALSE(result.is_error());
        EXPECT_EQ(result.value(), canonical);
    }
    // The forms cannot be combined: braces and prefix go with the hyphenated form only. The prefix
    // must be in lower case, although the digits after it may be capitals.
    char const* refused[] = {
        "",
        "   ",
        "URN:UUID:0f8fad5b-d9cb-469f-a165-70867728950e",
        "0f8fad5b-d9cb-469f-a16-570867728950e",   // hyphen one place early
        "0f8fad5b-d9cb-469f-a165-70867728950g",   // not a hexadecimal digit
        "{0f8fad5bd9cb469fa16570867728950e}",     // braces around the 32-digit form
        "urn:uuid:0f8fad5bd9cb469fa16570867728950e",
        "{0f8fad5b-d9cb-469f-a165-70867728950e",
        "0f8fad5b-d9cb-469f-a165-70867728950e0",
    };
    for (char const* text : refused) {
        SCOPED_TRACE(text);
        auto result = check_draft_id(text);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(sales_messages::draft_id_invalid));
    }
    // No id means no open order and is fine; an id that was sent but is empty is an error and must
    // not be treated as absent.
    EXPECT_FALSE(check_optional_draft_id(std::nullopt).value().has_value());
    EXPECT_EQ(check_optional_draft_id(std::string("{" + canonical + "}")).value(), canonical);
    auto empty = check_optional_draft_id(std::string());
    ASSERT_TRUE(empty.is_error());
    EXPECT_EQ(empty.error(), validation(sales_messages::draft_id_invalid));
}

TEST(SaleChecks, PaymentMethodIsOneOfThreeWordsExactly)
{
    for (char const* method : {"cash", "transfer", "debt"}) {
        auto parsed = parse_payment_method(method);
        ASSERT_FALSE(parsed.is_error()) << method;
        EXPECT_EQ(payment_method_word(parsed.value()), method);  // stored as sent
    }
    // Neither case nor spaces are forgiven here, unlike in the text fields.
    for (char const* method : {"Cash", "CASH", " cash", "cash ", "card", ""})
        expect_refused(parse_payment_method(method), sales_messages::payment_method_invalid);
}

TEST(SaleChecks, PhonesAreCutBeforeTheirCharactersAreChecked)
{
    struct Case {
        char const* input;
        char const* stored;  // nullptr: refused
    };
    // Surrounding spaces are trimmed, then the text is cut to 30 characters, then checked. That is
    // why the last entry passes: its letters stand at places 31 to 33 and are gone before the
    // check, whereas the x in the short number is found.
    Case const cases[] = {
        {"0903.123.456", "0903.123.456"},
        {" +84 903-123-456 ", "+84 903-123-456"},
        {"", ""},
        {"(028) 3823 4567", nullptr},
        {"0903x", nullptr},
        {"0903１２３", nullptr},  // full-width digits are not ASCII digits
        {"1234567890123456789012345678901234567890", "123456789012345678901234567890"},
        {"123456789012345678901234567890abc", "123456789012345678901234567890"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input);
        auto result = check_phone_chars(c.input);
        if (!c.stored) {
            ASSERT_TRUE(result.is_error());
            EXPECT_EQ(result.error(), validation(sales_messages::phone_invalid));
        } else {
            ASSERT_FALSE(result.is_error());
            EXPECT_EQ(result.value(), c.stored);
        }
    }
}

TEST(SaleChecks, NotesAreCleanedAndCutWithoutAMessage)
{
    // The control character is dropped along with the spaces on both sides of it.
    EXPECT_EQ(clean_note("  Giao trước 5 giờ\x01  "), "Giao trước 5 giờ");
    std::string long_note;
    for (int i = 0; i < 600; ++i)
        long_note += "ữ";
    std::string cut = clean_note(long_note);
    // The limit is 500 characters, not bytes. The letter takes several bytes in UTF-8, so a cut by
    // bytes would keep fewer letters and could split one.
    EXPECT_EQ(cut.size(), 500 * std::string("ữ").size());
}

TEST(SaleChecks, LookupDatesHaveTheirShapeOnly)
{
    // Days that do not exist pass, since only digits and hyphens in their places are asked for. A
    // receipt's purchase date is stricter and refuses 30 February.
    for (char const* date : {"2026-12-16", "2026-02-30", "0000-00-00"}) {
        auto result = check_lookup_date(date);
        ASSERT_FALSE(result.is_error()) << date;
        EXPECT_EQ(result.value(), date);
    }
    // Nothing is trimmed or completed: a space at either end, a month of one digit or a full-width
    // digit is refused.
    for (char const* date : {"2026-1-16", "2026/12/16", " 2026-12-16", "2026-12-16 ", "2026-12-1a", "", "２026-12-16"})
        EXPECT_EQ(check_lookup_date(date).error(), validation(sales_messages::lookup_date_invalid)) << date;
}
