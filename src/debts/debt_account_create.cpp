// Opens an account by hand in one book. The duplicate check and the insert
// share one write transaction, so no other writer can open the same key in
// between; the unique index stands behind it.
#include "db/connection.h"
#include "debts/debt_book.h"
#include "debts/debt_commands.h"
#include "debts/debt_messages.h"
#include "lib/message_template.h"
#include "lib/text.h"

namespace {

struct NewAccount {
    std::string name;
    std::string key;
    std::string phone;
    std::string note;
};

// Answers the new account as stored, read inside the transaction: a success
// answer shows the committed row, a failure means nothing was written.
Result<DebtAccount> create_debt_account_tx(Database const& db, DebtBook const& book, NewAccount const& account)
{
    TRY(check_update_guard(db));
    Connection conn = TRY(open_connection(db.database_path));
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    {
        std::string sql = book_sql({"SELECT id FROM ", book.account_table, " WHERE normalized_name = ?1"});
        if (book.phone_in_key)
            sql += " AND phone = ?2";
        Statement duplicate = TRY(Statement::prepare(conn.get(), sql));
        TRY(duplicate.bind(1, std::string_view(account.key)));
        if (book.phone_in_key)
            TRY(duplicate.bind(2, std::string_view(account.phone)));
        if (TRY(duplicate.step()))
            return conflict(fill_template(debt_messages::account_exists_template, {account.name}));
    }
    Statement insert = TRY(Statement::prepare(conn.get(),
        book_sql({"INSERT INTO ", book.account_table, "(name, normalized_name, phone, note) VALUES (?1, ?2, ?3, ?4)"})));
    TRY(insert.bind_all(account.name, account.key, account.phone, account.note));
    TRY(insert.exec());
    DebtAccount created = TRY(read_debt_account(conn, book, conn.last_insert_rowid()));
    TRY(tx.commit());
    return created;
}

}

Result<DebtAccount> debt_account_create(Database const& db, CreateDebtAccountInput const& input)
{
    DebtBook const& book = debt_book(TRY(parse_party_kind(input.party_kind)));
    NewAccount account;
    account.name = TRY(check_required_text(input.name, debt_messages::account_name_label, limits::debt_account_name_chars));
    account.phone = TRY(check_max_chars(input.phone, debt_messages::phone_label, limits::debt_phone_chars));
    account.note = TRY(check_max_chars(input.note, debt_messages::note_label, limits::debt_note_chars));
    account.key = normalize_account_name(account.name);
    return create_debt_account_tx(db, book, account);
}
