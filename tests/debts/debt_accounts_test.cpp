/*
 * Opens and lists debt accounts through the commands, and reads the tables directly to see what
 * was stored. Customers and suppliers share the same calls but land in separate tables, debtors
 * and supplier_accounts, with different duplicate rules and time formats. When an account is
 * opened, its fields are checked before the update guard, so a refusal names the earliest problem.
 * The tests of the kind and text checks need no database; the others work on the db of the
 * DebtsTest fixture.
 */
#include "debts/debt_book.h"
#include "debts/debt_commands.h"
#include "debts/debt_messages.h"
#include "support/debts_fixture.h"

#include <gtest/gtest.h>

namespace msg = debt_messages;

TEST(DebtBookTest, PartyKindIsTrimmedThenExact)
{
    EXPECT_EQ(must(parse_party_kind(" customer\t")), PartyKind::Customer);
    EXPECT_EQ(must(parse_party_kind("\u00a0supplier\u3000")), PartyKind::Supplier);  // Unicode blanks
    // Trimming reaches just the ends, so the blank inside "cus tomer" stays and the word is
    // refused. An empty text gets the same message as an unknown word.
    for (char const* text : {"", "Customer", "SUPPLIER", "customers", "cus tomer"}) {
        SCOPED_TRACE(text);
        auto result = parse_party_kind(text);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(msg::party_kind_invalid));
    }
}

TEST(DebtBookTest, TextChecksCountCharactersAndKeepControls)
{
    std::string const two_hundred(200 * 1, 'a');
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "ữ";  // three bytes each
    // The text is 600 bytes but 200 characters, so it fits only if characters are counted. The
    // three outer blanks would make it 203, so they must go before the count.
    EXPECT_EQ(must(check_required_text("  " + accented + " ", "Tên người nợ", 200)), accented);
    // The literal is split because "\x01b" would be read as the single hex escape 1b.
    EXPECT_EQ(must(check_max_chars("a\x01" "b", "Ghi chú", 3)), "a\x01" "b");  // controls neither dropped nor refused
    // Blank text is accepted here and becomes empty, whereas check_required_text refuses it below.
    EXPECT_EQ(must(check_max_chars("   ", "Ghi chú", 500)), "");
    // The length 5 is passed because a plain C string would end at the first NUL. Dropping both
    // NULs leaves " ab", and trimming gives "ab", which just fits the limit of 2. Trimming first
    // would leave the blank behind, shielded by the leading NUL.
    EXPECT_EQ(must(check_max_chars(std::string("\0 a\0b", 5), "Ghi chú", 2)), "ab");  // but NUL goes, before the trim and the count

    // One character over the limit, 201 in all. The label passed in becomes the start of the
    // message.
    auto too_long = check_required_text(accented + "ữ", "Tên người nợ", 200);
    ASSERT_TRUE(too_long.is_error());
    EXPECT_EQ(too_long.error(), validation("Tên người nợ tối đa 200 ký tự."));
    auto blank = check_required_text(" \t\u00a0", "Lý do điều chỉnh", 500);
    ASSERT_TRUE(blank.is_error());
    EXPECT_EQ(blank.error(), validation("Lý do điều chỉnh là bắt buộc."));
}

class DebtAccountCreateTest : public DebtsTest {};

TEST_F(DebtAccountCreateTest, OpensAnAccountInEitherBook)
{
    // The input's fields are kind, name, phone and note, each given here with outer blanks that
    // must not be stored.
    DebtAccount customer = must(debt_account_create(db, {" customer ", "  Bình An ", " 0909 ", " khách quen "}));
    EXPECT_EQ(customer.party_kind, "customer");
    EXPECT_EQ(customer.name, "Bình An");
    EXPECT_EQ(customer.phone, "0909");
    EXPECT_EQ(customer.note, "khách quen");
    EXPECT_EQ(customer.balance, 0);
    EXPECT_TRUE(customer.last_transaction_at.ends_with("Z")) << customer.last_transaction_at;  // UTC column

    DebtAccount supplier = must(debt_account_create(db, {"supplier", "Nhà phân phối Đông Á", "", ""}));
    EXPECT_EQ(supplier.party_kind, "supplier");
    // 23 characters is the length of a stamp like 2026-01-02T10:00:00.000, with milliseconds and
    // nothing after them.
    EXPECT_EQ(supplier.last_transaction_at.size(), 23u) << supplier.last_transaction_at;  // local, no zone
    EXPECT_FALSE(supplier.last_transaction_at.ends_with("Z"));

    // The kind picks the table. The key drops capitals and Vietnamese marks, and turns đ into d as
    // well.
    EXPECT_EQ(dump_rows(db.database_path, "SELECT name, normalized_name, phone, note, balance FROM debtors"),
        (std::vector<std::string>{"'Bình An'|'binh an'|'0909'|'khách quen'|0"}));
    EXPECT_EQ(dump_rows(db.database_path, "SELECT name, normalized_name FROM supplier_accounts"),
        (std::vector<std::string>{"'Nhà phân phối Đông Á'|'nha phan phoi dong a'"}));
}

TEST_F(DebtAccountCreateTest, KeysDecideDuplicates)
{
    must(debt_account_create(db, {"customer", "Bình An", "", ""}));
    // Capitals, marks and doubled blanks vanish from the key, so both names become "binh an". With
    // the same empty phone this is a duplicate, and the different note does not help.
    auto same = debt_account_create(db, {"customer", "  binh  an ", "", "khác"});
    ASSERT_TRUE(same.is_error());
    EXPECT_EQ(same.error(), conflict("binh  an đã có trong sổ nợ."));  // the name as entered, inner blanks kept
    must(debt_account_create(db, {"customer", "binh an", "0909", ""}));  // another phone: another customer

    must(debt_account_create(db, {"supplier", "Đại Lợi", "0901", ""}));
    auto supplier = debt_account_create(db, {"supplier", "dai loi", "0902", ""});  // phones play no part
    ASSERT_TRUE(supplier.is_error());
    EXPECT_EQ(supplier.error(), conflict("dai loi đã có trong sổ nợ."));

    // The debt book's key keeps compatibility characters: a full-width name
    // is another account here.
    must(debt_account_create(db, {"supplier", "Ｄai Loi", "", ""}));
    // The refused attempts left no rows: each book holds its first account and the one that
    // differed by phone or by key.
    EXPECT_EQ(count_rows(db, "debtors"), 2);
    EXPECT_EQ(count_rows(db, "supplier_accounts"), 2);
}

TEST_F(DebtAccountCreateTest, ChecksFieldsInOrderThenTheGuard)
{
    // The guard is on from the start, so a validation message below proves that the field check
    // ran ahead of it.
    set_update_preparing(db);
    std::string const name_201(201, 'n'), phone_31(31, '9'), note_501(501, 'g');
    struct Case {
        char const* label;
        CreateDebtAccountInput input;
        std::string message;
    };
    // Most cases break later fields too: the first also has an empty name and an overlong phone
    // and note, yet just the kind is reported. The phone "abc" passes, since its length is checked
    // but not its characters.
    Case const cases[] = {
        {"kind first", {"Customer", "", phone_31, note_501}, msg::party_kind_invalid},
        {"name required", {"customer", " \t", phone_31, note_501}, "Tên người nợ là bắt buộc."},
        {"name too long", {"supplier", name_201, phone_31, ""}, "Tên người nợ tối đa 200 ký tự."},
        {"phone too long", {"customer", "An", phone_31, note_501}, "Số điện thoại tối đa 30 ký tự."},
        {"note too long", {"customer", "An", "abc", note_501}, "Ghi chú tối đa 500 ký tự."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = debt_account_create(db, c.input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(c.message));
    }
    // Name and note sit exactly at their limits of 200 and 500 and the phone holds letters, all of
    // which is valid, so the guard is what refuses.
    auto guarded = debt_account_create(db, {"customer", std::string(200, 'n'), "chữ cái", std::string(500, 'g')});
    ASSERT_TRUE(guarded.is_error());
    EXPECT_EQ(guarded.error(), conflict(db_messages::update_in_progress));
    EXPECT_EQ(count_rows(db, "debtors"), 0);
}

class DebtAccountsListTest : public DebtsTest {};

TEST_F(DebtAccountsListTest, OwingFirstThenLatestActivity)
{
    int64_t settled = customer("Lan");
    int64_t owing_old = customer("Minh");
    int64_t owing_new = customer("Hòa");
    // This account gets no entries, so the time it was opened has to stand in for its latest
    // activity.
    int64_t untouched = customer("Tú");
    // The older debt is the larger one, 1000 against 500, so sorting by amount would give a
    // different order from sorting by activity.
    add_debt("customer", owing_old, 1000);
    add_debt("customer", owing_new, 500);
    add_debt("customer", settled, 700);
    // Paying the full 700 brings the balance to 0, which moves the account behind those that still
    // owe.
    must(debt_transaction_record(db, {"customer", settled, "payment", 700, ""}));
    // Fixed stamps replace the real ones, which would lie too close together to test the order.
    // The filter is by account, so both the debt and its payment move to 2020.
    exec_sql(db, "UPDATE debt_transactions SET created_at = '2020-01-01T10:00:00.000' WHERE debtor_id = " + std::to_string(settled));
    // Equal time stamps: the higher id first.
    exec_sql(db, "UPDATE debt_transactions SET created_at = '2026-01-01T10:00:00.000' WHERE debtor_id = " + std::to_string(owing_old));
    exec_sql(db, "UPDATE debt_transactions SET created_at = '2026-01-02T10:00:00.000' WHERE debtor_id = " + std::to_string(owing_new));

    auto accounts = must(debt_accounts_list(db, {"customer", ""}));
    std::vector<int64_t> ids;
    for (auto const& a : accounts)
        ids.push_back(a.id);
    // Untouched's activity is its opening time (UTC with "Z"): compared as text.
    EXPECT_EQ(ids, (std::vector<int64_t>{owing_new, owing_old, untouched, settled}));
    // The stamp set by hand comes back, so the activity is read from the entries.
    EXPECT_EQ(accounts[0].last_transaction_at, "2026-01-02T10:00:00.000");
    EXPECT_EQ(accounts[0].balance, 500);
    EXPECT_EQ(accounts[3].balance, 0);
    EXPECT_TRUE(must(debt_accounts_list(db, {"supplier", "  "})).empty());  // the books are apart
}

TEST_F(DebtAccountsListTest, KeywordMatchesLiterallyInNamePhoneOrNote)
{
    // The names come in pairs that expose wildcards: "50%" would also find "Kho 500 thùng" if the
    // percent sign were not escaped, and "a_b" would also find "axb" if the underscore were not.
    must(debt_account_create(db, {"supplier", "Giảm 50% hàng", "", ""}));
    must(debt_account_create(db, {"supplier", "Kho 500 thùng", "", ""}));
    must(debt_account_create(db, {"supplier", "a_b", "", ""}));
    must(debt_account_create(db, {"supplier", "axb", "", ""}));
    must(debt_account_create(db, {"supplier", "Thư mục C:\\kho", "", ""}));
    must(debt_account_create(db, {"supplier", "LAN", "", ""}));
    must(debt_account_create(db, {"supplier", "Phát", "0912 345", "ghi chú riêng"}));
    struct Case {
        char const* keyword;
        std::vector<std::string> names;
    };
    // " 2 34" is trimmed to "2 34", which occurs inside "0912 345". Keywords are compared with the
    // stored text and not with the normalized key, so "phat" misses "Phát".
    Case const cases[] = {
        {"50%", {"Giảm 50% hàng"}},
        {"a_b", {"a_b"}},
        {"\\", {"Thư mục C:\\kho"}},
        {"lan", {"LAN"}},           // ASCII letters fold
        {"phat", {}},               // diacritics do not
        {" 2 34", {"Phát"}},        // phone, keyword trimmed
        {"CHÚ RIÊNG", {}},          // accented capitals match only as stored
        {"chú riêng", {"Phát"}},    // note
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.keyword);
        std::vector<std::string> names;
        for (auto const& a : must(debt_accounts_list(db, {"supplier", c.keyword})))
            names.push_back(a.name);
        EXPECT_EQ(names, c.names);
    }
    // An empty keyword filters nothing and lists all seven accounts.
    EXPECT_EQ(must(debt_accounts_list(db, {"supplier", ""})).size(), 7u);
    auto bad = debt_accounts_list(db, {"both", ""});
    ASSERT_TRUE(bad.is_error());
    EXPECT_EQ(bad.error(), validation(msg::party_kind_invalid));
}

TEST_F(DebtAccountsListTest, AKeywordLongerThanAnyFieldIsCutNotAnInternalError)
{
    // The note has the greatest length that is accepted, so a keyword cut to 500 characters can
    // still match it whole.
    std::string const note(500, 'g');
    must(debt_account_create(db, {"customer", "Lan", "", note}));
    // By default SQLite refuses a LIKE pattern above 50,000 bytes. 49,999 letters with a wildcard
    // at each end make 50,001, and 50,000 escaped percent signs make 100,000 before the wildcards.
    // The last keyword has 60,500 characters and finds the note because just its first 500 are
    // compared.
    struct Case {
        char const* label;
        std::string keyword;
        size_t found;
    } const cases[] = {
        {"49,999 letters", std::string(49'999, 'x'), 0},
        {"50,000 percent signs, each escaped", std::string(50'000, '%'), 0},
        {"the note's 500 letters and more: cut to them", note + std::string(60'000, 'y'), 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto listed = debt_accounts_list(db, {"customer", c.keyword});
        ASSERT_FALSE(listed.is_error()) << listed.error().message;
        EXPECT_EQ(listed.value().size(), c.found);
    }
}
