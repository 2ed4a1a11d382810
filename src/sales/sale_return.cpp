// Records goods coming back against one sale in one write transaction.
// After COMMIT:
//   (1) each product's stock equals the sum of its inventory movements: every
//       returned line raises the stock and writes its 'return' movement with
//       the stock before and after;
//   (2) no sale line has more returned than sold (the schema's CHECK stands
//       behind the check here), and the order's status says whether every
//       sold unit has come back;
//   (3) for a sale on credit the customer's balance was lowered by at most
//       what it was, and the 'return' ledger entry carries the balance just
//       written, so the balance equals its newest entry's balance_after.
// No money is paid back in the books. A failure leaves every table as it was.
// The answer is read on the transaction's connection before COMMIT: a
// committed return is never answered as failed (a retry would record it
// twice).
#include "db/connection.h"
#include "db/stock_moves.h"
#include "debts/debt_balances.h"
#include "lib/message_template.h"
#include "lib/text.h"
#include "sales/sale_checks.h"
#include "sales/sale_order_record.h"
#include "sales/sales_commands.h"
#include "sales/sales_messages.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace limits {
inline constexpr size_t return_note_min_chars = 3;
inline constexpr size_t movement_reason_chars = 500;
}

namespace {

Result<std::string> check_return(SaleReturnInput const& input)
{
    if (input.sale_order_id < 1)
        return validation(sales_messages::order_id_invalid);
    std::string note = clean_note(input.note);
    if (count_chars(note) < limits::return_note_min_chars)
        return validation(sales_messages::return_note_too_short);
    if (input.items.empty() || input.items.size() > limits::sale_lines_max)
        return validation(sales_messages::return_lines_required);
    std::unordered_set<int64_t> seen;
    for (ReturnLineInput const& line : input.items) {
        bool ok = line.sale_order_item_id >= 1 && line.quantity >= 1 && line.quantity <= limits::sale_quantity_max;
        if (!ok || !seen.insert(line.sale_order_item_id).second)
            return validation(sales_messages::return_lines_invalid);
    }
    return note;
}

struct ReturnedLine {
    int64_t sale_order_item_id = 0;
    int64_t quantity = 0;
    int64_t product_id = 0;
    int64_t unit_price = 0;
    int64_t amount = 0;
};

struct OrderHead {
    std::string code;
    PaymentMethod payment_method = PaymentMethod::Cash;
    std::optional<int64_t> debtor_id;
};

Result<OrderHead> read_order_head(Connection const& conn, int64_t order_id)
{
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT code, payment_method, debtor_id FROM sales_orders WHERE id = ?1"));
    TRY(query.bind(1, order_id));
    if (!TRY(query.step()))
        return not_found(sales_messages::order_not_found);
    std::string code = TRY(query.text(0));
    // The table's CHECK admits only the three words.
    auto method = parse_payment_method(TRY(query.text(1)));
    if (method.is_error())
        return internal(method.error().message);
    return OrderHead{std::move(code), method.value(), TRY(query.optional_integer(2))};
}

// Every line is checked before anything is written.
Result<std::vector<ReturnedLine>> check_returned_lines(Connection const& conn, SaleReturnInput const& input, int64_t& total)
{
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT product_id, quantity, returned_quantity, unit_price, product_name, quantity - returned_quantity "
        "FROM sales_order_items WHERE id = ?1 AND sale_order_id = ?2"));
    TRY(query.bind(2, input.sale_order_id));
    std::vector<ReturnedLine> lines;
    lines.reserve(input.items.size());
    total = 0;
    for (ReturnLineInput const& requested : input.items) {
        query.reset();
        TRY(query.bind(1, requested.sale_order_item_id));
        if (!TRY(query.step()))
            return validation(sales_messages::return_line_foreign);
        ReturnedLine line{requested.sale_order_item_id, requested.quantity, TRY(query.integer(0)), TRY(query.integer(3)), 0};
        int64_t returnable = TRY(query.integer(5));
        if (requested.quantity > returnable)
            return validation(fill_template(sales_messages::return_exceeds_template, {TRY(query.text(4)), std::to_string(returnable)}));
        line.amount = TRY(add_line_amount(requested.quantity, line.unit_price, total, sales_messages::return_total_too_large));
        lines.push_back(line);
    }
    return lines;
}

// "Trả hàng {code}: {note}" within the column's 500 characters: a note near
// its own cap would otherwise make a valid return fail. The note is stored
// whole in the return and the ledger.
std::string movement_reason(std::string_view code, std::string_view note)
{
    std::string reason = "Trả hàng ";
    reason += code;
    reason += ": ";
    reason += note;
    return strip_control_chars(reason, limits::movement_reason_chars);
}

Result<void> write_returned_lines(Connection const& conn, int64_t return_id, std::string const& reason,
    std::vector<ReturnedLine> const& lines)
{
    Statement raise_returned = TRY(Statement::prepare(conn.get(),
        "UPDATE sales_order_items SET returned_quantity = returned_quantity + ?1 WHERE id = ?2"));
    StockMoves stock = TRY(StockMoves::prepare(conn.get(), "return", reason));
    Statement item = TRY(Statement::prepare(conn.get(),
        "INSERT INTO sales_return_items(sale_return_id, sale_order_item_id, product_id, quantity, unit_price, line_total) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    TRY(item.bind(1, return_id));
    for (ReturnedLine const& line : lines) {
        raise_returned.reset();
        TRY(raise_returned.bind_all(line.quantity, line.sale_order_item_id));
        TRY(raise_returned.exec());

        // Read and written on this transaction with nothing between: the
        // write always finds the stock it read.
        std::optional<int64_t> before = TRY(stock.read_stock(line.product_id));
        if (!before)
            return internal("Query returned no rows");
        auto after = checked_sum(*before, line.quantity, limits::sale_stock_max);
        if (!after)
            return validation(sales_messages::return_stock_too_large);
        if (!TRY(stock.apply({line.product_id, *before, *after, std::nullopt})))
            return internal("Query returned no rows");

        item.reset();
        TRY(item.bind_from(2, line.sale_order_item_id, line.product_id, line.quantity, line.unit_price, line.amount));
        TRY(item.exec());
    }
    return {};
}

// The two sums over all lines of the order, on the open transaction.
Result<std::pair<int64_t, int64_t>> query_returned_totals(Connection const& conn, int64_t order_id)
{
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT SUM(quantity), SUM(returned_quantity) FROM sales_order_items WHERE sale_order_id = ?1"));
    TRY(query.bind(1, order_id));
    if (!TRY(query.step()))
        return internal("Query returned no rows");
    return std::pair{TRY(query.integer(0)), TRY(query.integer(1))};
}

Result<void> update_order_status(Connection const& conn, int64_t order_id)
{
    auto [sold, returned] = TRY(query_returned_totals(conn, order_id));
    Statement update = TRY(Statement::prepare(conn.get(),
        "UPDATE sales_orders SET status = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = ?2"));
    TRY(update.bind_all(sold == returned ? "returned" : "partial_return", order_id));
    return update.exec();
}

// Lowers the customer's debt by what the return is worth, never below zero;
// a settled customer's book is not touched.
Result<void> lower_sale_debt(Connection const& conn, int64_t debtor_id, int64_t order_id, int64_t return_id,
    int64_t return_total, std::string const& note)
{
    auto balance = query_debtor_balance(conn, debtor_id);
    if (balance.is_error())
        return internal(balance.error().message);
    int64_t reduction = std::min(balance.value(), return_total);
    if (reduction <= 0)
        return {};
    int64_t after = balance.value() - reduction;
    {
        Statement lower = TRY(Statement::prepare(conn.get(),
            "UPDATE debtors SET balance = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2"));
        TRY(lower.bind_all(after, debtor_id));
        TRY(lower.exec());
    }
    Statement entry = TRY(Statement::prepare(conn.get(),
        "INSERT INTO debt_transactions(debtor_id, sale_order_id, sale_return_id, transaction_type, amount, balance_after, note) "
        "VALUES (?1, ?2, ?3, 'return', ?4, ?5, ?6)"));
    TRY(entry.bind_all(debtor_id, order_id, return_id, reduction, after, note));
    return entry.exec();
}

Result<SaleOrder> sale_return_tx(Database const& db, SaleReturnInput const& input, std::string const& note)
{
    Connection conn = TRY(open_connection(db.database_path));
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    OrderHead order = TRY(read_order_head(conn, input.sale_order_id));
    int64_t total = 0;
    std::vector<ReturnedLine> lines = TRY(check_returned_lines(conn, input, total));
    int64_t return_id = 0;
    {
        Statement insert = TRY(Statement::prepare(conn.get(),
            "INSERT INTO sales_returns(sale_order_id, total_amount, note) VALUES (?1, ?2, ?3)"));
        TRY(insert.bind_all(input.sale_order_id, total, note));
        TRY(insert.exec());
        return_id = conn.last_insert_rowid();
    }
    TRY(write_returned_lines(conn, return_id, movement_reason(order.code, note), lines));
    TRY(update_order_status(conn, input.sale_order_id));
    if (order.payment_method == PaymentMethod::Debt && order.debtor_id)
        TRY(lower_sale_debt(conn, *order.debtor_id, input.sale_order_id, return_id, total, note));
    SaleOrder stored = TRY(read_sale_order(conn, input.sale_order_id));
    TRY(tx.commit());
    return stored;
}

}

Result<SaleOrder> sale_return(Database const& db, SaleReturnInput const& input)
{
    std::string note = TRY(check_return(input));
    TRY(check_update_guard(db));
    return sale_return_tx(db, input, note);
}
