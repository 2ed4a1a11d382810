// The two debt books, customers and suppliers, share one implementation.
// Every table and column name that reaches SQL comes from the fixed book
// table below, chosen by the parsed party kind: never from the page's input.
//
// Invariant kept by every writer of a balance: the balance change and one
// ledger entry are written in the same transaction, and the entry's
// balance_after is the balance just written. So each account's balance
// equals the balance_after of its newest entry and the signed sum of its
// entries (0 for an account without entries).
#pragma once

#include "debts/debt_contract.h"
#include "lib/error.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class Connection;
class Statement;

enum class PartyKind { Customer, Supplier };

struct DebtBook {
    PartyKind kind;
    std::string_view kind_text;        // "customer" or "supplier", as the page sends and reads it
    std::string_view account_table;    // debtors / supplier_accounts
    std::string_view ledger_table;     // debt_transactions / supplier_debt_transactions
    std::string_view account_column;   // the ledger's column naming the account
    std::string_view document_table;   // sales_orders / purchase_receipts, for an entry's reference code
    std::string_view document_column;  // the ledger's column naming the document
    bool phone_in_key;                 // customers are told apart by name key and phone
};

DebtBook const& debt_book(PartyKind kind);

namespace limits {
inline constexpr int64_t debt_balance_max = 1'000'000'000'000'000;
inline constexpr size_t debt_account_name_chars = 200;
inline constexpr size_t debt_phone_chars = 30;
inline constexpr size_t debt_note_chars = 500;
}

// Trimmed (Unicode white space), then exactly "customer" or "supplier".
Result<PartyKind> parse_party_kind(std::string_view text);

// What the Debts page records by hand: a payment lowers the balance, an
// added debt raises it.
enum class DebtOperation { Payment, AddDebt };

// Trimmed (Unicode white space), then exactly "payment" or "add_debt".
Result<DebtOperation> parse_debt_operation(std::string_view text);

// The text without U+0000, trimmed, when it has at most `limit` characters;
// other control characters are neither dropped nor refused.
Result<std::string> check_max_chars(std::string_view text, std::string_view label, size_t limit);
// The same, and an empty trimmed text is refused.
Result<std::string> check_required_text(std::string_view text, std::string_view label, size_t limit);

// The text of a statement over a book: its fixed pieces and the book's
// names, joined in order.
std::string book_sql(std::initializer_list<std::string_view> pieces);

// The account selection of a book, before its WHERE condition, from
// "account a": the columns of DebtAccount's field table, by its keys
// (contract/record_rows.h).
std::string debt_account_selection(DebtBook const& book);
// The ledger selection of a book, from "ledger t": the columns of
// DebtTransaction's field table, each entry's reference code among them.
std::string debt_transaction_selection(DebtBook const& book);

// One account with its last activity, on an open connection. No row is
// NotFound "Không tìm thấy người nợ.".
Result<DebtAccount> read_debt_account(Connection const& conn, DebtBook const& book, int64_t account_id);

// One entry with its reference code, found by its id alone. No row is
// NotFound "Không tìm thấy giao dịch nợ.".
Result<DebtTransaction> read_debt_transaction(Connection const& conn, DebtBook const& book, int64_t entry_id);

// The stored balance; a missing account is NotFound "Không tìm thấy người nợ.".
Result<int64_t> query_account_balance(Connection const& conn, DebtBook const& book, int64_t account_id);

// Check-and-set: writes the new balance only while the stored one still
// equals `expected`; otherwise Conflict "Số dư vừa thay đổi...".
Result<void> set_debt_balance(Connection const& conn, DebtBook const& book, int64_t account_id, int64_t expected, int64_t new_balance);

// Appends an entry without a document; answers its id.
Result<int64_t> insert_debt_transaction(Connection const& conn, DebtBook const& book, int64_t account_id, std::string_view type,
                                        int64_t amount, int64_t balance_after, std::string_view note);
