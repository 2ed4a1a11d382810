/*
 * Turns a party kind into the table and column names of its book, and builds and runs the SQL that
 * reads and writes accounts and ledger entries with them. Text from the page goes through the
 * parse and check functions first; ids, amounts and notes then reach SQLite as bound parameters. A
 * balance change uses query_account_balance, set_debt_balance and insert_debt_transaction in that
 * order, inside a transaction the caller opens, since nothing here begins or commits one.
 */
#include "debts/debt_book.h"

#include "contract/record_rows.h"
#include "db/connection.h"
#include "debts/debt_messages.h"
#include "lib/message_template.h"
#include "lib/text.h"

namespace {

// Initialised by position, so the values must follow the member order of DebtBook; two names
// swapped would still compile.
constexpr DebtBook customer_book {
    PartyKind::Customer, "customer", "debtors", "debt_transactions", "debtor_id", "sales_orders", "sale_order_id", true,
};
constexpr DebtBook supplier_book {
    PartyKind::Supplier, "supplier", "supplier_accounts", "supplier_debt_transactions", "supplier_account_id",
    "purchase_receipts", "purchase_receipt_id", false,
};

}

DebtBook const& debt_book(PartyKind kind) { return kind == PartyKind::Customer ? customer_book : supplier_book; }

// The comparison is case-sensitive: " customer " is accepted, "Customer" is refused.
Result<PartyKind> parse_party_kind(std::string_view text)
{
    std::string trimmed = trim_white_space(text);
    if (trimmed == customer_book.kind_text)
        return PartyKind::Customer;
    if (trimmed == supplier_book.kind_text)
        return PartyKind::Supplier;
    return validation(debt_messages::party_kind_invalid);
}

Result<DebtOperation> parse_debt_operation(std::string_view text)
{
    std::string trimmed = trim_white_space(text);
    if (trimmed == "payment")
        return DebtOperation::Payment;
    if (trimmed == "add_debt")
        return DebtOperation::AddDebt;
    return validation(debt_messages::operation_invalid);
}

Result<std::string> check_max_chars(std::string_view text, std::string_view label, size_t limit)
{
    // NUL is removed before trimming, so white space it shielded is trimmed too. The limit then
    // counts characters of the trimmed text, not of the raw input.
    std::string trimmed = trim_white_space(without_nul(text));
    if (count_chars(trimmed) > limit)
        return validation(fill_template(debt_messages::too_long_template, {label, std::to_string(limit)}));
    return trimmed;
}

Result<std::string> check_required_text(std::string_view text, std::string_view label, size_t limit)
{
    std::string trimmed = TRY(check_max_chars(text, label, limit));
    if (trimmed.empty())
        return validation(fill_template(debt_messages::required_template, {label}));
    return trimmed;
}

// SQLite parameters can stand for values but not for table or column names, so names are joined
// into the text. Pieces are neither quoted nor escaped: pass only fixed text and DebtBook members.
std::string book_sql(std::initializer_list<std::string_view> pieces)
{
    std::string sql;
    for (std::string_view piece : pieces)
        sql += piece;
    return sql;
}

// For an account without entries the subquery is NULL, and COALESCE falls back to the account's
// own created_at. The text ends in a space so that a caller can append its WHERE directly.
std::string debt_account_selection(DebtBook const& book)
{
    // The newest entry's time through the ledger's index on (account,
    // created_at DESC, id DESC): one index step per account, where a join
    // grouped per account would read every entry.
    return book_sql({"SELECT a.id, '", book.kind_text, "' AS party_kind, a.name, a.phone, a.balance, a.note, COALESCE((SELECT MAX(t.created_at) FROM ",
        book.ledger_table, " t WHERE t.", book.account_column, " = a.id), a.created_at) AS last_transaction_at FROM ", book.account_table,
        " a "});
}

// The LEFT JOIN keeps entries that have no document; their reference_code becomes an empty string.
std::string debt_transaction_selection(DebtBook const& book)
{
    return book_sql({"SELECT t.id, '", book.kind_text, "' AS party_kind, t.", book.account_column,
        " AS account_id, t.transaction_type, t.amount, t.balance_after, t.note, COALESCE(d.code, '') AS reference_code, t.created_at FROM ",
        book.ledger_table, " t LEFT JOIN ", book.document_table, " d ON d.id = t.", book.document_column, " "});
}

Result<DebtAccount> read_debt_account(Connection const& conn, DebtBook const& book, int64_t account_id)
{
    auto account = TRY(record_by_id<DebtAccount>(conn.get(), debt_account_selection(book) + "WHERE a.id = ?1", account_id));
    if (!account)
        return not_found(debt_messages::account_not_found);
    return std::move(*account);
}

Result<DebtTransaction> read_debt_transaction(Connection const& conn, DebtBook const& book, int64_t entry_id)
{
    auto entry = TRY(record_by_id<DebtTransaction>(conn.get(), debt_transaction_selection(book) + "WHERE t.id = ?1", entry_id));
    if (!entry)
        return not_found(debt_messages::transaction_not_found);
    return std::move(*entry);
}

Result<int64_t> query_account_balance(Connection const& conn, DebtBook const& book, int64_t account_id)
{
    Statement query = TRY(Statement::prepare(conn.get(), book_sql({"SELECT balance FROM ", book.account_table, " WHERE id = ?1"})));
    TRY(query.bind(1, account_id));
    if (!TRY(query.step()))
        return not_found(debt_messages::account_not_found);
    return query.integer(0);
}

Result<void> set_debt_balance(Connection const& conn, DebtBook const& book, int64_t account_id, int64_t expected, int64_t new_balance)
{
    Statement update = TRY(Statement::prepare(conn.get(), book_sql({"UPDATE ", book.account_table,
        " SET balance = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = ?2 AND balance = ?3"})));
    TRY(update.bind_all(new_balance, account_id, expected));
    TRY(update.exec());
    // With 500 expected and 450 stored, the WHERE matches no row, the count is 0 and the caller
    // gets a conflict instead of overwriting the other change.
    if (conn.changes() != 1)
        return conflict(debt_messages::balance_changed);
    return {};
}

// The insert names neither the document column nor created_at, so both take the defaults of the
// ledger table.
Result<int64_t> insert_debt_transaction(Connection const& conn, DebtBook const& book, int64_t account_id, std::string_view type,
                                        int64_t amount, int64_t balance_after, std::string_view note)
{
    Statement insert = TRY(Statement::prepare(conn.get(), book_sql({"INSERT INTO ", book.ledger_table, "(", book.account_column,
        ", transaction_type, amount, balance_after, note) VALUES (?1, ?2, ?3, ?4, ?5)"})));
    TRY(insert.bind_all(account_id, type, amount, balance_after, note));
    TRY(insert.exec());
    // Must be read before another insert on this connection, which would replace the id.
    return conn.last_insert_rowid();
}
