// A NUL character in a text the page sends is dropped like the other control
// characters the cleaning drops, in every field: a text of NULs only is
// refused with the field's own message, "a\u0000b" is stored as "ab". SQLite's
// length() stops at a NUL, so a stored one would break the column's length
// check (an internal error) or make a stored text count short.
#include "app/dispatcher.h"

#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a new folder and database. Commands go through the dispatcher, while db lets the
// test look at the stored rows directly.
class NulTextTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the members that were set up from its path.
    TempDataFolder folder;
    AppState state;
    Database db;

    NulTextTest()
    {
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // hence EXPECT below.
        db = must(init_database(folder.path()));
        EXPECT_TRUE(state.register_database(db));
    }

    CommandReply call(std::string_view name, std::string const& args)
    {
        AppHandle app {std::nullopt, "0.1.5"};
        auto reply = dispatch_command(CommandCall {name, args}, state, app);
        // An unknown name fails the test here and yields a default reply, so the empty optional is
        // not dereferenced.
        if (!reply) {
            ADD_FAILURE() << name << " is no command";
            return {};
        }
        return *reply;
    }

    // How many stored texts of the fields these commands write hold a NUL byte.
    int64_t texts_with_nul()
    {
        // As a BLOB the column is searched byte by byte, past the first NUL. A NULL column gives
        // NULL, which neither counts nor hides a match in another column.
        auto has_nul = [](char const* column) { return "instr(CAST(" + std::string(column) + " AS BLOB), x'00') > 0"; };
        // Each subquery counts rows, so two damaged columns in one row add 1. Only a total of zero
        // is relied on.
        std::string sql = "SELECT (SELECT COUNT(*) FROM app_settings WHERE " + has_nul("store_name") + " OR " + has_nul("store_phone")
            + " OR " + has_nul("store_address") + " OR " + has_nul("printer_name") + " OR " + has_nul("bank_name") + " OR "
            + has_nul("account_number") + " OR " + has_nul("account_holder") + ")";
        for (char const* table : {"debtors", "supplier_accounts"})
            sql += " + (SELECT COUNT(*) FROM " + std::string(table) + " WHERE " + has_nul("name") + " OR " + has_nul("phone") + " OR "
                + has_nul("note") + ")";
        for (char const* table : {"debt_transactions", "supplier_debt_transactions"})
            sql += " + (SELECT COUNT(*) FROM " + std::string(table) + " WHERE " + has_nul("note") + ")";
        sql += " + (SELECT COUNT(*) FROM expenses WHERE " + has_nul("description") + ")";
        return query_int(db, sql);
    }
};

// The message is inserted without JSON escaping, so it may hold no quotes or backslashes.
std::string validation_reply(std::string_view message)
{
    return R"({"code":"VALIDATION_ERROR","message":")" + std::string(message) + R"("})";
}

}  // namespace

TEST_F(NulTextTest, ATextOfNulsOnlyIsRefusedWithTheFieldsOwnMessage)
{
    struct Case {
        char const* command;
        std::string args;
        char const* message;
    } const cases[] = {
        {"settings_store_update", R"({"input":{"storeName":"\u0000","storePhone":"","storeAddress":""}})", "Vui lòng nhập tên cửa hàng."},
        {"settings_store_update", R"({"input":{"storeName":" \u0000\u0000 ","storePhone":"1","storeAddress":""}})", "Vui lòng nhập tên cửa hàng."},
        {"settings_qr_update",
            R"({"input":{"bankName":"\u0000","accountNumber":"123","accountHolder":"AN","qrImageMimeType":"","qrImageBytes":[],"removeImage":false}})",
            "Vui lòng nhập đủ ngân hàng, số tài khoản và tên chủ tài khoản."},
        {"debt_account_create", R"({"input":{"partyKind":"customer","name":"\u0000","phone":"","note":""}})", "Tên người nợ là bắt buộc."},
        {"debt_account_create", R"({"input":{"partyKind":"supplier","name":"\u0000 \u0000","phone":"","note":""}})", "Tên người nợ là bắt buộc."},
        {"today_expense_create", R"({"input":{"amount":1000,"category":"other","description":"\u0000"}})", "Vui lòng nhập nội dung khoản chi."},
    };
    // Joined into one text, so a single comparison shows that neither refused settings update was
    // stored.
    std::string const settings_before = query_text(db.database_path, "SELECT store_name || bank_name FROM app_settings");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.args);
        CommandReply reply = call(c.command, c.args);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.json, validation_reply(c.message));
    }
    EXPECT_EQ(query_text(db.database_path, "SELECT store_name || bank_name FROM app_settings"), settings_before);
    // Counts cannot be negative, so a sum of zero means that each table is empty.
    EXPECT_EQ(count_rows(db, "debtors") + count_rows(db, "supplier_accounts") + count_rows(db, "expenses"), 0);
}

TEST_F(NulTextTest, AnEmbeddedNulIsDroppedFromEveryStoredText)
{
    // The order matters: both debt commands use accountId 1, the customer created by the fourth
    // case, and the adjustment to 100 follows the debt of 5000.
    struct Case {
        char const* command;
        std::string args;
    } const cases[] = {
        {"settings_store_update", R"({"input":{"storeName":"\u0000Tạp\u0000hóa ","storePhone":"09\u00000","storeAddress":"12\u0000 Lê Lợi\n\u0000\nQ1"}})"},
        {"settings_printer_update", R"({"input":{"printerName":"P\u00001","paperSize":"80"}})"},
        {"settings_qr_update",
            R"({"input":{"bankName":"V\u0000CB","accountNumber":"1\u00002","accountHolder":"a\u0000n","qrImageMimeType":"","qrImageBytes":[],"removeImage":false}})"},
        {"debt_account_create", R"({"input":{"partyKind":"customer","name":"\u0000 a\u0000b","phone":"0\u00001","note":"n\u0000"}})"},
        {"debt_account_create", R"({"input":{"partyKind":"supplier","name":"c\u0000d","phone":"","note":"\u0000"}})"},
        {"debt_transaction_record", R"({"input":{"partyKind":"customer","accountId":1,"operation":"add_debt","amount":5000,"note":"x\u0000y"}})"},
        {"debt_balance_adjust", R"({"input":{"partyKind":"customer","accountId":1,"newBalance":100,"reason":"\u0000l\u0000ý"}})"},
        {"today_expense_create", R"({"input":{"amount":1000,"category":"other","description":"đ\u0000iện"}})"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.args);
        CommandReply reply = call(c.command, c.args);
        EXPECT_TRUE(reply.ok) << reply.json;
        // JSON writes a NUL in its escaped form, so that is the text to look for in the reply.
        EXPECT_EQ(reply.json.find("\\u0000"), std::string::npos) << reply.json;
    }
    // Dropping the NULs works together with the usual cleaning. The store name also loses its
    // trailing blank, the two line feeds in the address become neighbours and are stored as one,
    // and the account holder "an" is stored in capitals.
    EXPECT_EQ(dump_rows(db.database_path,
        "SELECT store_name, store_phone, store_address, printer_name, bank_name, account_number, account_holder FROM app_settings"),
        (std::vector<std::string> {"'Tạphóa'|'090'|'12 Lê Lợi\nQ1'|'P1'|'VCB'|'12'|'AN'"}));
    // The supplier's note held nothing but a NUL. A note is optional, so it is stored empty, where
    // a name of that kind is refused.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT name, phone, note FROM debtors UNION ALL SELECT name, phone, note FROM supplier_accounts"),
        (std::vector<std::string> {"'ab'|'01'|'n'", "'cd'|''|''"}));
    // One row comes from the recorded debt and one from the adjustment, whose reason is stored as
    // the note.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT note FROM debt_transactions ORDER BY id"),
        (std::vector<std::string> {"'xy'", "'lý'"}));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT description FROM expenses"), (std::vector<std::string> {"'điện'"}));
    // Looks at the stored bytes themselves, so a NUL that a text function stops at would still be
    // found.
    EXPECT_EQ(texts_with_nul(), 0);
}
