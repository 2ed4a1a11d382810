// Records one goods-in receipt in one write transaction. After COMMIT:
//   (1) each received product's stock equals the sum of its
//       inventory_movements' deltas: one 'purchase' movement per line, its
//       before and after read and written inside this transaction (the
//       stock write is conditional on the stock read);
//   (2) each product's latest_cost is the unit cost of this receipt;
//   (3) an unpaid receipt raised its supplier account's balance by the
//       receipt total and appended one 'purchase' entry whose balance_after
//       is that new balance, so the balance still equals the newest entry's
//       balance_after and the signed sum of the account's entries;
//   (4) a refused receipt changed no table.
// The answer is read on the transaction's connection before COMMIT: a
// committed receipt is never answered as failed (a retry would double the
// stock, the cost and the debt).
#include "db/connection.h"
#include "db/stock_moves.h"
#include "debts/debt_balances.h"
#include "lib/message_template.h"
#include "lib/test_seam.h"
#include "lib/text.h"
#include "lib/uuid.h"
#include "purchases/purchase_commands.h"
#include "purchases/purchase_date.h"
#include "purchases/purchase_messages.h"
#include "purchases/purchase_record.h"

#include <unordered_set>

namespace limits {
inline constexpr size_t purchase_lines_max = 200;
inline constexpr int64_t purchase_quantity_max = 1'000'000'000;
inline constexpr int64_t purchase_unit_cost_max = 1'000'000'000'000;
inline constexpr int64_t purchase_total_max = 1'000'000'000'000'000;
inline constexpr int64_t received_stock_max = 1'000'000'000;
inline constexpr size_t purchase_supplier_name_chars = 200;
inline constexpr size_t purchase_note_chars = 500;
}

namespace {

struct PreparedLine {
    PurchaseLineInput const* input;
    std::string name;
    std::string code;
    std::string unit;
    int64_t stock_before = 0;
    int64_t stock_after = 0;
    int64_t line_total = 0;
};

// 32 lower-case hexadecimal digits: unique and within the code column's
// 32 characters until the row id is known.
std::string temporary_document_code()
{
    std::string id = new_uuid_v4();
    std::erase(id, '-');
    return id;
}

std::string receipt_code(int64_t id)
{
    std::string digits = std::to_string(id);
    if (digits.size() < 6)
        digits.insert(0, 6 - digits.size(), '0');
    return "PN-" + digits;
}

// The lines in input order; the first failing line decides the message.
Result<void> check_lines(std::vector<PurchaseLineInput> const& lines)
{
    std::unordered_set<int64_t> seen;
    seen.reserve(lines.size());
    for (auto const& line : lines) {
        if (line.product_id < 1 || line.quantity < 1 || line.quantity > limits::purchase_quantity_max
            || line.unit_cost < 1 || line.unit_cost > limits::purchase_unit_cost_max || !seen.insert(line.product_id).second)
            return validation(purchase_messages::lines_invalid);
        int64_t total = 0;
        if (__builtin_mul_overflow(line.quantity, line.unit_cost, &total) || total > limits::purchase_total_max)
            return validation(purchase_messages::line_total_too_large);
    }
    return {};
}

struct PreparedReceipt {
    std::vector<PreparedLine> lines;
    int64_t total = 0;
};

// The product pass: each line with its product as stored now, in input order.
Result<PreparedReceipt> prepare_lines(Connection const& conn, std::vector<PurchaseLineInput> const& lines)
{
    PreparedReceipt prepared;
    prepared.lines.reserve(lines.size());
    int64_t& total = prepared.total;
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT name, code, unit_name, stock FROM products WHERE id = ?1"));
    for (auto const& line : lines) {
        query.reset();
        TRY(query.bind(1, line.product_id));
        if (!TRY(query.step()))
            return not_found(purchase_messages::product_missing);
        PreparedLine ready {&line, TRY(query.text(0)), TRY(query.text(1)), TRY(query.text(2)), TRY(query.integer(3))};
        if (__builtin_add_overflow(ready.stock_before, line.quantity, &ready.stock_after) || ready.stock_after > limits::received_stock_max)
            return validation(fill_template(purchase_messages::stock_too_large_template, {ready.name}));
        ready.line_total = line.quantity * line.unit_cost;  // checked before the transaction
        if (__builtin_add_overflow(total, ready.line_total, &total) || total > limits::purchase_total_max)
            return validation(purchase_messages::total_too_large);
        prepared.lines.push_back(std::move(ready));
    }
    return prepared;
}

// Found by its key, or opened with the name; an existing account keeps its
// stored name, phone and note.
Result<int64_t> find_or_open_supplier(Connection const& conn, std::string_view supplier_name)
{
    std::string name = supplier_name.empty() ? std::string(purchase_messages::unnamed_supplier) : std::string(supplier_name);
    std::string key = normalize_name(name);
    {
        Statement find = TRY(Statement::prepare(conn.get(), "SELECT id FROM supplier_accounts WHERE normalized_name = ?1"));
        TRY(find.bind(1, std::string_view(key)));
        if (TRY(find.step()))
            return find.integer(0);
    }
    Statement open = TRY(Statement::prepare(conn.get(), "INSERT INTO supplier_accounts(name, normalized_name) VALUES (?1, ?2)"));
    TRY(open.bind_all(name, key));
    TRY(open.exec());
    return conn.last_insert_rowid();
}

Result<void> receive_lines(Connection const& conn, int64_t receipt_id, std::string const& code, std::vector<PreparedLine> const& lines)
{
    StockMoves stock = TRY(StockMoves::prepare(conn.get(), "purchase", purchase_messages::movement_reason_prefix + code));
    Statement item = TRY(Statement::prepare(conn.get(),
        "INSERT INTO purchase_receipt_items(purchase_receipt_id, product_id, product_name, product_code, unit_name, "
        "quantity, unit_cost, line_total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    for (auto const& line : lines) {
        PurchaseLineInput const& input = *line.input;
        if (!TRY(stock.apply({input.product_id, line.stock_before, line.stock_after, input.unit_cost})))
            return conflict(fill_template(purchase_messages::stock_changed_template, {line.name}));

        item.reset();
        TRY(item.bind_all(receipt_id, input.product_id, line.name, line.code, line.unit, input.quantity, input.unit_cost,
            line.line_total));
        TRY(item.exec());
    }
    return {};
}

Result<void> add_supplier_debt(Connection const& conn, int64_t account_id, int64_t receipt_id, std::string const& code, int64_t total)
{
    {
        Statement raise = TRY(Statement::prepare(conn.get(),
            "UPDATE supplier_accounts SET balance = balance + ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') "
            "WHERE id = ?2"));
        TRY(raise.bind_all(total, account_id));
        TRY(raise.exec());  // past 10^15 the table's CHECK refuses it
    }
    int64_t balance = TRY(query_supplier_balance(conn, account_id));
    Statement entry = TRY(Statement::prepare(conn.get(),
        "INSERT INTO supplier_debt_transactions(supplier_account_id, purchase_receipt_id, transaction_type, amount, "
        "balance_after, note) VALUES (?1, ?2, 'purchase', ?3, ?4, ?5)"));
    TRY(entry.bind_all(account_id, receipt_id, total, balance, purchase_messages::supplier_entry_note_prefix + code));
    TRY(entry.exec());
    return {};
}

}

Result<PurchaseReceipt> purchase_create(Database const& db, CreatePurchaseInput const& input)
{
    if (input.items.empty())
        return validation(purchase_messages::no_lines);
    if (input.items.size() > limits::purchase_lines_max)
        return validation(fill_template(purchase_messages::too_many_lines_template, {std::to_string(limits::purchase_lines_max)}));
    bool const unpaid = input.payment_status == "unpaid";
    if (!unpaid && input.payment_status != "paid")
        return validation(purchase_messages::payment_status_invalid);
    TRY(check_lines(input.items));
    std::string date = TRY(parse_purchase_date(input.purchase_date));
    std::string supplier_name = clean_text(input.supplier_name, limits::purchase_supplier_name_chars);
    std::string note = clean_text(input.note, limits::purchase_note_chars);
    TRY(check_update_guard(db));

    Connection conn = TRY(open_connection(db.database_path));
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    PreparedReceipt prepared = TRY(prepare_lines(conn, input.items));
    int64_t const total = prepared.total;
    std::optional<int64_t> account_id;
    if (unpaid)
        account_id = TRY(find_or_open_supplier(conn, supplier_name));

    int64_t receipt_id = 0;
    {
        Statement insert = TRY(Statement::prepare(conn.get(),
            "INSERT INTO purchase_receipts(code, purchase_date, supplier_name, note, total, payment_status, supplier_account_id) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        TRY(insert.bind_all(temporary_document_code(), date, supplier_name, note, total, input.payment_status, account_id));
        TRY(insert.exec());
        receipt_id = conn.last_insert_rowid();
    }
    std::string const code = receipt_code(receipt_id);
    {
        Statement set_code = TRY(Statement::prepare(conn.get(), "UPDATE purchase_receipts SET code = ?1 WHERE id = ?2"));
        TRY(set_code.bind_all(code, receipt_id));
        TRY(set_code.exec());
    }
    test_seam("purchase_stock.read", conn.get());  // stock is read, not yet written
    TRY(receive_lines(conn, receipt_id, code, prepared.lines));
    if (account_id)
        TRY(add_supplier_debt(conn, *account_id, receipt_id, code, total));

    PurchaseReceipt receipt = TRY(read_purchase_receipt(conn, receipt_id));
    TRY(tx.commit());
    return receipt;
}
