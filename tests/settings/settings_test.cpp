// The settings commands on a fresh database: the cleaning of each text, the
// refusals in their order, the picture's type and size rules, and that each
// answer is the row as committed.
#include "db/database.h"
#include "settings/settings_commands.h"
#include "settings/settings_messages.h"

#include "support/catalogue_fixture.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// GoogleTest builds a new fixture for each test, so each one starts on its own fresh database. The
// folder is declared before db because db is opened inside it, and members are destroyed in
// reverse order, which lets the database go first.
class SettingsTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));

    static StoreSettingsInput store(std::string name, std::string phone = "", std::string address = "")
    {
        return {std::move(name), std::move(phone), std::move(address)};
    }
    // The defaults stand for no picture and no removal, so a test of the bank fields can leave the
    // picture out.
    static QrSettingsInput qr(std::string bank, std::string number, std::string holder, std::string mime = "",
        std::vector<uint8_t> bytes = {}, bool remove = false)
    {
        return {std::move(bank), std::move(number), std::move(holder), std::move(mime), std::move(bytes), remove};
    }
};

// The ASSERT leaves only this helper, not the calling test. It is there so that error() is not
// read from a result that holds a value.
void expect_validation(Result<AppSettings> const& result, std::string_view message)
{
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Validation);
    EXPECT_EQ(result.error().message, message);
}

// Counts pieces, not bytes: "ă" takes two bytes in UTF-8, so 250 of them are 500 bytes. This lets
// the length cases tell a limit in characters from one in bytes.
std::string repeat(std::string_view piece, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

}  // namespace

TEST_F(SettingsTest, FreshDatabaseAnswersTheDefaults)
{
    AppSettings settings = must(settings_get(db));
    EXPECT_EQ(settings.store_name, "Cửa hàng ABC");
    EXPECT_EQ(settings.paper_size, "80");
    EXPECT_EQ(settings.qr_image_mime_type, "");
    EXPECT_TRUE(settings.qr_image_bytes.empty());  // the null column reads as no bytes
}

TEST_F(SettingsTest, StoreTextsAreNormalised)
{
    struct Case {
        std::string_view label;
        StoreSettingsInput input;
        std::string name, phone, address;
    };
    // The control character case is written as two literals because B is a hex digit, and "\x01B"
    // would be read as a single escape. In the last case 499 x and the line feed make up the 500
    // characters, so yy is dropped and the line feed stays at the end: the cut does not trim
    // again.
    Case const cases[] = {
        {"runs of blanks and tabs", store("  Tạp\t\thóa   Minh  ", " 0901  234 567 "), "Tạp hóa Minh", "0901 234 567", ""},
        {"CR LF lines with an empty and a blank line", store("A", "", "12 Lê Lợi\r\n\r\n   \r\n  Quận 1 \r\n"), "A", "", "12 Lê Lợi\nQuận 1"},
        {"no-break and ideographic spaces", store("\u00A0Hàng\u3000Xanh\u2003"), "Hàng Xanh", "", ""},
        {"control characters that are not white space stay", store("A\x01" "B"), "A\x01" "B", "", ""},
        {"name cut at 200 characters", store(repeat("ă", 250)), repeat("ă", 200), "", ""},
        {"phone cut at 30 characters", store("A", repeat("9", 40)), "A", repeat("9", 30), ""},
        {"address cut at 500 characters", store("A", "", repeat("ô", 600)), "A", "", repeat("ô", 500)},
        {"address cut across lines keeps its line feeds", store("A", "", repeat("x", 499) + "\nyy"), "A", "", repeat("x", 499) + "\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // All cases write to the same row, so each must set all three texts. The checks read the
        // update's own answer.
        AppSettings stored = must(settings_store_update(db, c.input));
        EXPECT_EQ(stored.store_name, c.name);
        EXPECT_EQ(stored.store_phone, c.phone);
        EXPECT_EQ(stored.store_address, c.address);
    }
}

TEST_F(SettingsTest, StoreNameOfWhiteSpaceOnlyIsRefused)
{
    // The last name mixes a tab, a line feed and a no-break space, so emptiness has to be judged
    // after the same cleaning that the stored texts get.
    for (std::string_view name : {"", "   ", "\t\n\u00A0"}) {
        SCOPED_TRACE(name);
        expect_validation(settings_store_update(db, store(std::string(name), "0901")), settings_messages::store_name_required);
    }
    // The phone sent along was valid, but a refused update must leave the row as it was, here with
    // the default name.
    EXPECT_EQ(must(settings_get(db)).store_name, "Cửa hàng ABC");
}

TEST_F(SettingsTest, PaperSizeIsComparedExactly)
{
    struct Case {
        std::string_view paper;
        bool accepted;
    };
    // Unlike the texts, the paper size is not trimmed: "58 " and " 80" are refused although they
    // would match once cleaned.
    constexpr Case cases[] = {{"58", true}, {"80", true}, {"58 ", false}, {" 80", false}, {"57", false}, {"", false}, {"A4", false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.paper);
        // The printer name is untidy in each case, so the accepted ones also show that it is
        // normalised on the way in.
        auto result = settings_printer_update(db, {"  Máy   in  quầy ", std::string(c.paper)});
        if (c.accepted) {
            ASSERT_FALSE(result.is_error());
            EXPECT_EQ(result.value().paper_size, c.paper);
            EXPECT_EQ(result.value().printer_name, "Máy in quầy");
        } else {
            expect_validation(result, settings_messages::paper_size_invalid);
        }
    }
    EXPECT_EQ(must(settings_printer_update(db, {"", "58"})).printer_name, "");  // no printer chosen
}

TEST_F(SettingsTest, BankTripleIsAllOrNothing)
{
    struct Case {
        std::string_view label;
        std::string bank, number, holder;
        bool accepted;
    };
    // A field counts as empty once cleaned. Blanks and a tab therefore pass as "none", while a
    // number made only of blanks makes the other two incomplete.
    Case const cases[] = {
        {"all three", "Vietcombank", "0123456789", "Nguyễn Văn A", true},
        {"none", "", "  ", "\t", true},
        {"holder missing", "Vietcombank", "0123456789", "", false},
        {"number of blanks only", "Vietcombank", "   ", "A", false},
        {"only the holder", "", "", "A", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = settings_qr_update(db, qr(c.bank, c.number, c.holder));
        if (c.accepted)
            EXPECT_FALSE(result.is_error());
        else
            expect_validation(result, settings_messages::bank_fields_incomplete);
    }
}

TEST_F(SettingsTest, AccountHolderIsStoredInFullUpperCase)
{
    struct Case {
        std::string_view typed, stored;
    };
    // The mapping works on whole Unicode text, not letter by letter in ASCII: the Vietnamese marks
    // are kept, ß grows to SS, and the single character ǆ becomes its upper-case form, not its
    // title-case one.
    constexpr Case cases[] = {
        {"  nguyễn   thị  đào ", "NGUYỄN THỊ ĐÀO"},
        {"straße", "STRASSE"},  // one character becomes two
        {"ǆ", "Ǆ"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(must(settings_qr_update(db, qr("Vietcombank", "0123", std::string(c.typed)))).account_holder, c.stored);
    }
}

TEST_F(SettingsTest, HolderThatGrowsPastItsLimitStoresNothing)
{
    // The error is Internal, not Validation, because the text only becomes too long through the
    // upper-casing. The bank name read back is still empty, so no part of the update was stored.
    auto result = settings_qr_update(db, qr("Vietcombank", "0123", repeat("ß", 200)));  // 400 characters once upper-cased
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    EXPECT_EQ(must(settings_get(db)).bank_name, "");
}

TEST_F(SettingsTest, PictureTypeMustMatchItsFirstBytes)
{
    // The four bytes between RIFF and WEBP are arbitrary, so accepting this array shows that the
    // length field is not compared with the real size.
    std::vector<uint8_t> const webp12 = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'};
    struct Case {
        std::string_view label;
        std::string mime;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    // Accepted and refused sizes sit side by side: eight bytes against seven for PNG, twelve
    // against eleven for WebP. The type is compared exactly, so upper case is refused even with
    // matching bytes.
    Case const cases[] = {
        {"png", "image/png", png_bytes(8), true},
        {"jpeg of three bytes", "image/jpeg", {0xFF, 0xD8, 0xFF}, true},
        {"webp of twelve bytes", "image/webp", webp12, true},
        {"png declared as jpeg", "image/jpeg", png_bytes(64), false},
        {"png of seven bytes", "image/png", png_bytes(7), false},
        {"webp of eleven bytes", "image/webp", {webp12.begin(), webp12.end() - 1}, false},
        {"type in upper case", "IMAGE/PNG", png_bytes(64), false},
        {"gif", "image/gif", {'G', 'I', 'F', '8', '9', 'a'}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // Three empty bank fields are valid, so only the picture can decide the outcome.
        auto result = settings_qr_update(db, qr("", "", "", c.mime, c.bytes));
        if (c.accepted) {
            ASSERT_FALSE(result.is_error());
            EXPECT_EQ(result.value().qr_image_mime_type, c.mime);
            EXPECT_EQ(result.value().qr_image_bytes, c.bytes);
        } else {
            expect_validation(result, settings_messages::qr_image_invalid);
        }
    }
}

TEST_F(SettingsTest, PictureOfExactlyFiveMebibytesIsTheLargestAccepted)
{
    // One byte over the limit is refused with its own message, although type and first bytes are
    // right. The next call sends exactly the limit and must pass.
    expect_validation(settings_qr_update(db, qr("", "", "", "image/png", png_bytes(limits::qr_image_max_bytes + 1))),
        settings_messages::qr_image_too_large);
    AppSettings stored = must(settings_qr_update(db, qr("", "", "", "image/png", png_bytes(limits::qr_image_max_bytes))));
    EXPECT_EQ(stored.qr_image_bytes.size(), limits::qr_image_max_bytes);
    // Reading again shows that the whole picture reached the database and was not merely echoed in
    // the answer.
    EXPECT_EQ(must(settings_get(db)).qr_image_bytes, stored.qr_image_bytes);
}

TEST_F(SettingsTest, RemoveClearsAndEmptyBytesKeep)
{
    // Stores a picture first, since both halves of the test are about what happens to one already
    // there.
    must(settings_qr_update(db, qr("", "", "", "image/jpeg", jpeg_bytes(40))));

    // No bytes: the stored picture and its type stay, whatever the type says.
    AppSettings kept = must(settings_qr_update(db, qr("ACB", "1", "B", "image/bogus")));
    EXPECT_EQ(kept.qr_image_mime_type, "image/jpeg");
    EXPECT_EQ(kept.qr_image_bytes, jpeg_bytes(40));
    EXPECT_EQ(kept.bank_name, "ACB");

    // Remove wins over new bytes, which are not even looked at.
    AppSettings cleared = must(settings_qr_update(db, qr("", "", "", "image/gif", {1, 2, 3}, true)));
    EXPECT_EQ(cleared.qr_image_mime_type, "");
    EXPECT_TRUE(cleared.qr_image_bytes.empty());
    // An answer shows a null picture and an empty one alike, as no bytes, so the column itself is
    // queried to see that it was set to null.
    EXPECT_EQ(query_int(db, "SELECT qr_image IS NULL FROM app_settings WHERE id = 1"), 1);
}

TEST_F(SettingsTest, UpdatesKeepOtherGroupsAndStampLocalTime)
{
    must(settings_store_update(db, store("Tạp hóa Minh", "0901", "Quận 1")));
    must(settings_qr_update(db, qr("ACB", "1", "b", "image/png", png_bytes(16))));
    AppSettings after = must(settings_printer_update(db, {"XP-58", "58"}));
    EXPECT_EQ(after.store_name, "Tạp hóa Minh");
    EXPECT_EQ(after.account_holder, "B");
    EXPECT_EQ(after.qr_image_bytes, png_bytes(16));
    EXPECT_TRUE(std::regex_match(after.updated_at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})")));
    // The row is found only if its stamp is at most about a minute old in local time. The texts
    // compare in time order: at 10:05:30 the bound ends in T10:04, and a stamp ending in
    // T10:05:29.512 sorts after it.
    EXPECT_EQ(after.updated_at, query_text(db.database_path,
        "SELECT updated_at FROM app_settings WHERE id = 1 AND updated_at >= strftime('%Y-%m-%dT%H:%M', 'now', 'localtime', '-1 minute')"));

    // A read returns the stamp of the last update and does not set a new one.
    AppSettings read = must(settings_get(db));
    EXPECT_EQ(read.updated_at, after.updated_at);
    EXPECT_EQ(read.printer_name, "XP-58");
}

TEST_F(SettingsTest, UpdateGuardComesAfterValidationAndReadsStillAnswer)
{
    // With the flag set, bad input must still get its validation message, so each command checks
    // its input before it looks at the flag.
    db.update_preparing->store(true);
    expect_validation(settings_store_update(db, store("  ")), settings_messages::store_name_required);
    expect_validation(settings_printer_update(db, {"", "57"}), settings_messages::paper_size_invalid);
    // These inputs are all valid, which leaves the flag as the only reason to refuse them.
    auto refusals = {settings_store_update(db, store("B")), settings_printer_update(db, {"", "58"}),
        settings_qr_update(db, qr("", "", ""))};
    for (auto const& refused : refusals) {
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error().kind, ErrorKind::Conflict);
        EXPECT_EQ(refused.error().message, db_messages::update_in_progress);
    }
    EXPECT_EQ(must(settings_get(db)).store_name, "Cửa hàng ABC");
}

TEST_F(SettingsTest, MissingRowIsInternal)
{
    // Without its single row the read answers an error and does not fall back to defaults. The
    // update below has a valid name, so its refusal too comes from the missing row.
    exec_sql(db, "DELETE FROM app_settings");
    auto read = settings_get(db);
    ASSERT_TRUE(read.is_error());
    EXPECT_EQ(read.error().kind, ErrorKind::Internal);
    auto write = settings_store_update(db, store("B"));
    ASSERT_TRUE(write.is_error());
    EXPECT_EQ(write.error().kind, ErrorKind::Internal);
}
