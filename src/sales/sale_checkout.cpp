// Turns the cart of one open order into a sale in one write transaction.
// After COMMIT:
//   (1) each product's stock equals the sum of its inventory movements: every
//       sold line lowers the stock and writes its 'sale' movement with the
//       stock before and after;
//   (2) the order has all its lines, exactly one payment row and its final
//       code; each line keeps the latest_cost read inside this transaction,
//       so a later change of cost never rewrites past profit;
//   (3) for a sale on credit the customer's balance was raised by the total
//       and the 'sale' ledger entry carries the balance just written, so the
//       balance equals its newest entry's balance_after;
//   (4) the open order named by the input is gone with its lines.
// A failure leaves every table as it was, the open order included. The answer
// is read on the transaction's connection before COMMIT: a committed sale is
// never answered as failed (a retry would record it twice).
#include "db/connection.h"
#include "db/stock_moves.h"
#include "debts/debt_balances.h"
#include "lib/message_template.h"
#include "lib/test_seam.h"
#include "lib/text.h"
#include "lib/uuid.h"
#include "sales/sale_checks.h"
#include "sales/sale_draft_rows.h"
#include "sales/sale_order_record.h"
#include "sales/sales_commands.h"
#include "sales/sales_messages.h"

#include <vector>

namespace {

struct CheckoutValues {
    std::optional<std::string> draft_id;
    std::string customer_name;
    std::string customer_phone;
    std::string note;
    PaymentMethod payment_method = PaymentMethod::Cash;
    int64_t cash_received = 0;
};

// The first failing check decides.
Result<CheckoutValues> check_checkout(CheckoutInput const& input)
{
    CheckoutValues values;
    TRY(check_sale_lines(input.items, EmptyLines::Refused));
    values.payment_method = TRY(parse_payment_method(input.payment_method));
    values.customer_name = clean_text(input.customer_name, limits::customer_name_chars);
    values.customer_phone = TRY(check_phone_chars(input.customer_phone));
    if (values.payment_method == PaymentMethod::Debt && values.customer_name.empty())
        return validation(sales_messages::debt_customer_required);
    if (input.cash_received < 0 || input.cash_received > limits::sale_amount_max)
        return validation(sales_messages::cash_received_invalid);
    values.cash_received = input.cash_received;
    values.draft_id = TRY(check_optional_draft_id(input.draft_id));
    values.note = clean_note(input.note);
    return values;
}

// What the first pass read of one line's product.
struct SoldLine {
    SaleLineInput line;
    std::string name;
    std::string code;
    std::string unit;
    int64_t latest_cost = 0;
    int64_t stock = 0;
    int64_t line_total = 0;
};

// The lines as the first pass read them, and the order's total.
struct SoldLines {
    std::vector<SoldLine> lines;
    int64_t total = 0;
};

Result<SoldLines> read_sold_lines(Connection const& conn, std::span<SaleLineInput const> lines)
{
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT name, code, unit_name, latest_cost, stock, status FROM products WHERE id = ?1"));
    SoldLines sold;
    sold.lines.reserve(lines.size());
    for (SaleLineInput const& line : lines) {
        query.reset();
        TRY(query.bind(1, line.product_id));
        if (!TRY(query.step()))
            return not_found(sales_messages::product_missing);
        SoldLine read{line, TRY(query.text(0)), TRY(query.text(1)), TRY(query.text(2)), TRY(query.integer(3)),
            TRY(query.integer(4)), 0};
        if (TRY(query.text(5)) != "active")
            return conflict(fill_template(sales_messages::product_stopped_template, {read.name}));
        if (line.quantity > read.stock)
            return conflict(fill_template(sales_messages::stock_short_template, {read.name, std::to_string(read.stock), read.unit}));
        read.line_total = TRY(add_line_amount(line.quantity, line.unit_price, sold.total, sales_messages::order_total_too_large));
        sold.lines.push_back(std::move(read));
    }
    return sold;
}

// The customer of a sale on credit, by name key and phone as entered; a new
// one is created. An existing customer keeps the stored name.
Result<int64_t> find_or_create_debtor(Connection const& conn, CheckoutValues const& values)
{
    std::string key = normalize_name(values.customer_name);
    {
        Statement find = TRY(Statement::prepare(conn.get(), "SELECT id FROM debtors WHERE normalized_name = ?1 AND phone = ?2"));
        TRY(find.bind_all(key, values.customer_phone));
        if (TRY(find.step()))
            return TRY(find.integer(0));
    }
    Statement insert = TRY(Statement::prepare(conn.get(), "INSERT INTO debtors(name, normalized_name, phone) VALUES (?1, ?2, ?3)"));
    TRY(insert.bind_all(values.customer_name, key, values.customer_phone));
    TRY(insert.exec());
    return conn.last_insert_rowid();
}

// Inserts the order under a temporary code and gives it its final one; the
// temporary code is never seen outside the transaction.
Result<int64_t> insert_order(Connection const& conn, CheckoutValues const& values, int64_t total, std::optional<int64_t> debtor_id)
{
    std::string temporary_code = new_uuid_v4();
    std::erase(temporary_code, '-');
    {
        Statement insert = TRY(Statement::prepare(conn.get(),
            "INSERT INTO sales_orders(code, customer_name, customer_phone, note, subtotal, total, payment_method, debtor_id) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7)"));
        TRY(insert.bind_all(temporary_code, values.customer_name, values.customer_phone, values.note, total,
            payment_method_word(values.payment_method), debtor_id));
        TRY(insert.exec());
    }
    int64_t order_id = conn.last_insert_rowid();
    Statement recode = TRY(Statement::prepare(conn.get(), "UPDATE sales_orders SET code = ?1 WHERE id = ?2"));
    TRY(recode.bind_all(sale_order_code(order_id), order_id));
    TRY(recode.exec());
    return order_id;
}

Result<void> write_sold_lines(Connection const& conn, int64_t order_id, std::string const& order_code, std::vector<SoldLine> const& sold)
{
    // Conditional on what the first pass read: a product stopped or sold
    // since then changes no row and refuses the sale.
    StockMoves stock = TRY(StockMoves::prepare(conn.get(), "sale", sales_messages::sale_movement_reason_prefix + order_code,
        OnlyActive::Yes));
    Statement item = TRY(Statement::prepare(conn.get(),
        "INSERT INTO sales_order_items(sale_order_id, product_id, product_name, product_code, unit_name, quantity, "
        "unit_price, line_total, unit_cost) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
    TRY(item.bind(1, order_id));
    for (SoldLine const& line : sold) {
        if (!TRY(stock.apply({line.line.product_id, line.stock, line.stock - line.line.quantity, std::nullopt})))
            return conflict(fill_template(sales_messages::stock_changed_template, {line.name}));

        item.reset();
        TRY(item.bind_from(2, line.line.product_id, line.name, line.code, line.unit, line.line.quantity, line.line.unit_price,
            line.line_total, line.latest_cost));
        TRY(item.exec());
    }
    return {};
}

Result<void> insert_payment(Connection const& conn, int64_t order_id, CheckoutValues const& values, int64_t total)
{
    bool cash = values.payment_method == PaymentMethod::Cash;
    Statement insert = TRY(Statement::prepare(conn.get(),
        "INSERT INTO sales_payments(sale_order_id, method, amount, cash_received, change_due) VALUES (?1, ?2, ?3, ?4, ?5)"));
    TRY(insert.bind_all(order_id, payment_method_word(values.payment_method), total, cash ? values.cash_received : int64_t{0},
        cash ? values.cash_received - total : int64_t{0}));
    return insert.exec();
}

Result<void> record_sale_debt(Connection const& conn, int64_t debtor_id, int64_t order_id, std::string const& order_code, int64_t total)
{
    {
        Statement raise = TRY(Statement::prepare(conn.get(),
            "UPDATE debtors SET balance = balance + ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2"));
        TRY(raise.bind_all(total, debtor_id));
        TRY(raise.exec());
    }
    auto balance = query_debtor_balance(conn, debtor_id);
    if (balance.is_error())
        return internal(balance.error().message);
    Statement entry = TRY(Statement::prepare(conn.get(),
        "INSERT INTO debt_transactions(debtor_id, sale_order_id, transaction_type, amount, balance_after, note) "
        "VALUES (?1, ?2, 'sale', ?3, ?4, ?5)"));
    TRY(entry.bind_all(debtor_id, order_id, total, balance.value(), sales_messages::sale_debt_note_prefix + order_code));
    return entry.exec();
}

Result<SaleOrder> checkout_sale_tx(Database const& db, CheckoutValues const& values, std::span<SaleLineInput const> lines)
{
    Connection conn = TRY(open_connection(db.database_path));
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    auto [sold, total] = TRY(read_sold_lines(conn, lines));
    if (values.payment_method == PaymentMethod::Cash && values.cash_received < total)
        return validation(sales_messages::cash_short);
    std::optional<int64_t> debtor_id;
    if (values.payment_method == PaymentMethod::Debt)
        debtor_id = TRY(find_or_create_debtor(conn, values));
    int64_t order_id = TRY(insert_order(conn, values, total, debtor_id));
    std::string order_code = sale_order_code(order_id);
    test_seam("sale_checkout.lines_read", conn.get());  // tests change what the first pass read
    TRY(write_sold_lines(conn, order_id, order_code, sold));
    TRY(insert_payment(conn, order_id, values, total));
    if (debtor_id)
        TRY(record_sale_debt(conn, *debtor_id, order_id, order_code, total));
    if (values.draft_id)
        TRY(delete_sale_draft(conn, *values.draft_id));
    SaleOrder stored = TRY(read_sale_order(conn, order_id));
    TRY(tx.commit());
    return stored;
}

}

Result<SaleOrder> sale_checkout(Database const& db, CheckoutInput const& input)
{
    CheckoutValues values = TRY(check_checkout(input));
    TRY(check_update_guard(db));
    return checkout_sale_tx(db, values, input.items);
}
