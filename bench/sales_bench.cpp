// Benchmark of the sale commands through the headless driver, on a data
// folder filled with 50,000 products and 300,000 past orders (1 to 8 lines
// each; a tenth on credit, and of those every third has a return).
//
//   sales_bench fill <XDG_DATA_HOME>           fills a folder (about a minute)
//   sales_bench <velm-cmd> <XDG_DATA_HOME>     runs on a copy of a filled folder
//
// The checkout figures stand beside a floor: the checkout's own statements
// written directly against SQLite here, on a fresh connection with the same
// four PRAGMAs per call, interleaved with the driver's calls so that both
// meet the same disk. Prints one line per figure. Not a test: figures depend
// on the machine.
#include "bench_driver.h"
#include "db/connection.h"
#include "db/database.h"
#include "lib/text.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace bench;

// Product ids 1 to 12 belong to the seed, so the ids made here run from 13 to 50,012. Every loop
// and random pick over products adds that offset of 13.
constexpr int product_count = 50'000;
constexpr int order_count = 300'000;
constexpr int debtor_count = 5'000;
constexpr int days = 365;  // the orders spread over the year 2026, oldest first
constexpr int64_t opening_stock = 1'000'000;

// Takes a day counted from zero and must get 0 to 364: 0 gives 2026-01-01 and 364 gives
// 2026-12-31. A larger day would read past the end of the month table.
std::string day_text(int day)
{
    // 2026 is not a leap year.
    static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Whole months are taken off until the rest fits into the current one. Day 165 loses 31, 28,
    // 31, 30 and 31, which leaves 14 in month 5, so the text is 2026-06-15.
    int month = 0;
    while (day >= month_days[month])
        day -= month_days[month++];
    char text[32];
    std::snprintf(text, sizeof text, "2026-%02d-%02d", month + 1, day + 1);
    return text;
}

// The fill, the driver's checkouts and the floor all build a customer from the same number with
// these two functions. A change to either text needs a newly filled folder, or the floor's lookup
// of the debtor finds no row.
std::string customer_name(int i) { return "Khách quen số " + std::to_string(i); }
// Numbers 1 to 5,000 give 0900100001 to 0900105000, so all phones have the same length and differ
// from each other.
std::string customer_phone(int i) { return "0900" + std::to_string(100000 + i); }

// One prepared statement of the fill, reset before each use.
class Insert {
public:
    Insert(sqlite3* conn, char const* sql) : m_statement(must(Statement::prepare(conn, sql), sql)) {}
    // Binds the values in the order given, the first to ?1, so a call must follow the parameter
    // numbers and not the column list. A parameter that the SQL uses twice takes one value.
    // Temporary strings in a call live until the whole call expression ends, which is after the
    // insert has run.
    template<typename... Values>
    void operator()(Values const&... values)
    {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // comes before the binds.
        m_statement.reset();
        // The fold over the comma runs from left to right, so the index rises in step with the
        // values.
        int index = 0;
        (must(m_statement.bind(++index, values), "bind"), ...);
        must(m_statement.exec(), "insert");
    }

private:
    Statement m_statement;
};

// The catalogue, the customers and the past orders, in one transaction.
// Stock and balances end consistent with their movements and ledgers.
void fill(Database const& db)
{
    Connection conn = must(open_connection(db.database_path), "open");
    // A throw-away file: no journal, no syncs and no reference checks while
    // it fills (the rows are consistent by construction); WAL again after.
    must(exec_script(conn.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA foreign_keys = OFF; "
                                 "PRAGMA cache_size = -1000000"), "pragmas");
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()), "begin");
    // The seed is fixed and the generator's output is set by the C++ standard, so each fill draws
    // the same data. Adding, removing or moving a draw changes all the rows that come after it.
    std::mt19937_64 random(7);

    Insert product(conn.get(),
        "INSERT INTO products(id, name, code, barcode, sale_price, latest_cost, stock, unit_name, low_stock) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'Chai', 5)");
    Insert movement(conn.get(),
        "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // The seed's 12 products keep their ids; ours follow.
    std::vector<int64_t> stock(product_count + 13, 0);
    // Both vectors are indexed by product id, hence the 13 extra places; entries 0 to 12 stay
    // unused.
    std::vector<int64_t> price(product_count + 13, 0);
    for (int64_t id = 13; id < product_count + 13; ++id) {
        // Prices cycle from 1,000 to 500,000: id 13 costs 14,000, id 499 costs 500,000 and id 500
        // starts again at 1,000. Being whole thousands, they also give a cost of 80 percent
        // without rounding.
        price[id] = 1000 * static_cast<int64_t>(id % 500 + 1);
        // A product sells about 81 units over the fill (300,000 orders of at most 4.5 lines and 3
        // units on average, over 50,000 products), so this stock is far from running out.
        stock[id] = opening_stock;
        product(id, std::string_view("Hàng bán thử số " + std::to_string(id)), std::string_view("HBT-" + std::to_string(id)),
            std::string_view("89" + std::to_string(100000000000LL + id)), price[id], price[id] * 8 / 10, opening_stock);
        // The first movement goes from 0 to the opening stock, so the deltas of a product add up
        // to its stock from the start.
        movement(id, "initial", int64_t{0}, opening_stock, opening_stock, "Tồn kho ban đầu", "2026-01-01T00:00:00.000Z");
    }

    Insert debtor(conn.get(), "INSERT INTO debtors(id, name, normalized_name, phone) VALUES (?1, ?2, ?3, ?4)");
    // Running balance by debtor id, from 1 to 5,000. It supplies balance_after for each ledger row
    // and the final balance at the end.
    std::vector<int64_t> balance(debtor_count + 1, 0);
    for (int64_t i = 1; i <= debtor_count; ++i) {
        std::string name = customer_name(static_cast<int>(i));
        // The normalized name comes from the same function that the floor uses for its lookup, so
        // the two keys agree.
        debtor(i, std::string_view(name), std::string_view(normalize_name(name)), std::string_view(customer_phone(static_cast<int>(i))));
    }

    // ?5 fills both subtotal and total, and ?9 both created_at and updated_at, so a call passes
    // nine values for eleven columns.
    Insert order(conn.get(),
        "INSERT INTO sales_orders(id, code, customer_name, customer_phone, subtotal, total, payment_method, status, debtor_id, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7, ?8, ?9, ?9)");
    // The item id is given and not left to SQLite, because a return row further down has to name
    // the item it takes back.
    Insert item(conn.get(),
        "INSERT INTO sales_order_items(id, sale_order_id, product_id, product_name, product_code, unit_name, quantity, unit_price, "
        "line_total, returned_quantity, unit_cost) VALUES (?1, ?2, ?3, ?4, ?5, 'Chai', ?6, ?7, ?8, ?9, ?10)");
    Insert payment(conn.get(),
        "INSERT INTO sales_payments(sale_order_id, method, amount, cash_received, change_due, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    Insert ledger(conn.get(),
        "INSERT INTO debt_transactions(debtor_id, sale_order_id, sale_return_id, transaction_type, amount, balance_after, note, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    Insert sale_return(conn.get(), "INSERT INTO sales_returns(id, sale_order_id, total_amount, note, created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
    Insert return_item(conn.get(),
        "INSERT INTO sales_return_items(sale_return_id, sale_order_item_id, product_id, quantity, unit_price, line_total) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");

    int64_t item_id = 0, return_id = 0;
    for (int64_t id = 1; id <= order_count; ++id) {
        // Spreads the ids evenly over the year: order 1 falls on day 0 and order 300,000 on day
        // 364, the last one day_text accepts.
        int day = static_cast<int>((id - 1) * days / order_count);
        // Integer division gives 821 slots a day, from 00:00:00 to 23:51:35. A day holds slightly
        // more than 821 orders, so the clock can start over within it: order 821 is at 23:51:35
        // and order 822 at 00:00:00 of the same day. Dates therefore rise with the id, but times
        // within a day need not.
        int64_t second = static_cast<int64_t>((id - 1) % (order_count / days)) * 86'000 / (order_count / days);
        char stamp[40];
        std::snprintf(stamp, sizeof stamp, "%sT%02lld:%02lld:%02lld.000", day_text(day).c_str(), static_cast<long long>(second / 3600),
            static_cast<long long>(second / 60 % 60), static_cast<long long>(second % 60));
        // The id alone decides the kind of order: 10 is on credit, 30 on credit with a return, 3 a
        // transfer and 4 in cash. That makes 30,000 credit orders, of which 10,000 have a return.
        bool credit = id % 10 == 0;
        bool returned = credit && id % 30 == 0;
        // Drawn for cash orders too, where it goes unused, so the random sequence does not depend
        // on which orders are on credit.
        int64_t who = static_cast<int64_t>(random() % debtor_count) + 1;
        // Pads to six digits, so 42 becomes DH-000042, the same text that the printf at the end
        // gives the order. The min keeps the unsigned subtraction from wrapping for a longer id.
        // The notes and reasons below carry this code from the start, while the order row holds a
        // provisional one until then.
        std::string code = "DH-" + std::string(6 - std::min<size_t>(6, std::to_string(id).size()), '0') + std::to_string(id);
        std::string utc_stamp = std::string(stamp) + "Z";

        // This is an upper limit, since a product drawn twice is dropped. The first draw cannot be
        // a repeat, so an order has at least one line and front() is valid below.
        int lines = static_cast<int>(random() % 8) + 1;
        struct Line { int64_t item, product, quantity, price; };
        std::vector<Line> sold;
        int64_t total = 0;
        for (int n = 0; n < lines; ++n) {
            int64_t product_id = 13 + static_cast<int64_t>(random() % product_count);
            bool repeated = std::any_of(sold.begin(), sold.end(), [&](Line const& l) { return l.product == product_id; });
            if (repeated)
                continue;
            int64_t quantity = static_cast<int64_t>(random() % 5) + 1;
            // The item id is raised after the check for repeats, so dropped lines leave no gaps in
            // the ids.
            sold.push_back({++item_id, product_id, quantity, price[product_id]});
            total += quantity * price[product_id];
        }
        order(id, std::string_view("b" + std::to_string(id)), std::string_view(credit ? customer_name(static_cast<int>(who)) : ""),
            std::string_view(credit ? customer_phone(static_cast<int>(who)) : ""), total, credit ? "debt" : (id % 3 ? "cash" : "transfer"),
            returned ? "partial_return" : "completed", credit ? std::optional<int64_t>(who) : std::nullopt, std::string_view(stamp));
        for (Line const& l : sold) {
            std::string name = "Hàng bán thử số " + std::to_string(l.product);
            // Compares addresses, which works because l refers to the element inside the vector.
            // One unit of the first line comes back, and as quantities start at 1 it is covered by
            // what was sold.
            bool back = returned && &l == &sold.front();
            item(l.item, id, l.product, std::string_view(name), std::string_view("HBT-" + std::to_string(l.product)), l.quantity, l.price,
                l.quantity * l.price, back ? int64_t{1} : int64_t{0}, l.price * 8 / 10);
            // Must run before the stock is lowered, since it records the quantity both before and
            // after the sale.
            movement(l.product, "sale", stock[l.product], stock[l.product] - l.quantity, -l.quantity,
                std::string_view("Bán hàng " + code), std::string_view(utc_stamp));
            stock[l.product] -= l.quantity;
        }
        bool cash = !credit && id % 3;
        // Rounds the cash up to the next multiple of 50,000. A total of 120,000 gives 150,000
        // received and 30,000 change; a total of 100,000 is paid exactly.
        int64_t received = cash ? (total + 49'999) / 50'000 * 50'000 : 0;
        payment(id, credit ? "debt" : (cash ? "cash" : "transfer"), total, received, cash ? received - total : int64_t{0},
            std::string_view(stamp));
        if (credit) {
            // The balance is raised first because the ledger row stores the balance after the
            // entry.
            balance[who] += total;
            ledger(who, id, std::optional<int64_t>(), "sale", total, balance[who], std::string_view("Ghi nợ " + code),
                std::string_view(stamp));
        }
        if (returned) {
            Line const& l = sold.front();
            ++return_id;
            sale_return(return_id, id, l.price, "Khách trả một món", std::string_view(stamp));
            return_item(return_id, l.item, l.product, int64_t{1}, l.price, l.price);
            movement(l.product, "return", stock[l.product], stock[l.product] + 1, int64_t{1},
                std::string_view("Trả hàng " + code + ": Khách trả một món"), std::string_view(utc_stamp));
            stock[l.product] += 1;
            // The order's whole total was added to the balance just above and covers at least this
            // one unit, so the balance does not fall below zero. The ledger stores the amount as a
            // positive number and the type "return" tells its direction.
            int64_t lowered = std::min(balance[who], l.price);
            balance[who] -= lowered;
            if (lowered > 0)
                ledger(who, id, std::optional<int64_t>(return_id), "return", lowered, balance[who], "Khách trả một món", std::string_view(stamp));
        }
    }
    // The final codes, all at once.
    must(exec_script(conn.get(), "UPDATE sales_orders SET code = printf('DH-%06d', id)"), "codes");
    // The products still hold their opening stock here. Writing the running figure once per
    // product saves an update for each sold line and leaves the stock equal to the last movement's
    // quantity_after.
    Statement set_stock = must(Statement::prepare(conn.get(), "UPDATE products SET stock = ?1 WHERE id = ?2"), "prepare");
    for (int64_t id = 13; id < product_count + 13; ++id) {
        set_stock.reset();
        must(set_stock.bind(1, stock[id]), "bind");
        must(set_stock.bind(2, id), "bind");
        must(set_stock.exec(), "stock");
    }
    // The same for the debtors: one write each, equal to the balance_after of their last ledger
    // row, or 0 for a debtor without any.
    Statement set_balance = must(Statement::prepare(conn.get(), "UPDATE debtors SET balance = ?1 WHERE id = ?2"), "prepare");
    for (int64_t id = 1; id <= debtor_count; ++id) {
        set_balance.reset();
        must(set_balance.bind(1, balance[id]), "bind");
        must(set_balance.bind(2, id), "bind");
        must(set_balance.exec(), "balance");
    }
    must(tx.commit(), "commit");
    // No ANALYZE: the shop's own file never has statistics either.
    must(exec_script(conn.get(), "PRAGMA journal_mode = WAL"), "wal");
}

// Both figures are in milliseconds.
struct Figures {
    double median = 0, p99 = 0;
};

// Needs at least one time, or both indexes fall outside the list. Takes a copy because it sorts.
Figures figures_of(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    // The nearest rank, rounded up: 100 times give index 98, the second slowest, and 20 times give
    // index 19, the slowest.
    size_t p99 = std::min(times.size() - 1, (times.size() * 99 + 99) / 100 - 1);
    // For an even count this is the upper of the two middle values: index 50 out of 100.
    return {times[times.size() / 2], times[p99]};
}

// The time covers the whole round trip through the driver, from sending the line to having the
// reply.
std::string timed_call(Driver& driver, std::string const& line, std::vector<double>& times)
{
    auto start = Clock::now();
    std::string reply = call_ok(driver, line);
    times.push_back(ms_since(start));
    return reply;
}

struct Cart {
    // The ids must differ. The floor reads all stocks before it writes, so a product listed twice
    // would fail its check on the old stock at the second update.
    std::vector<int64_t> products;
    int customer = 0;  // 0: a cash sale
};

// Builds the command by joining text without JSON escaping, which holds because the generated
// names and phones contain no quotes or backslashes. Quantity 2 and price 15,000 are repeated as
// fixed numbers in the floor and must change there too. Five lines cost 150,000, within the
// 200,000 of cash; seven would exceed it.
std::string checkout_line(Cart const& cart)
{
    std::string items;
    for (int64_t id : cart.products) {
        if (!items.empty())
            items += ',';
        items += R"({"productId":)" + std::to_string(id) + R"(,"quantity":2,"unitPrice":15000})";
    }
    std::string name = cart.customer ? customer_name(cart.customer) : "";
    std::string phone = cart.customer ? customer_phone(cart.customer) : "";
    return R"(sale_checkout {"input":{"draftId":null,"customerName":")" + name + R"(","customerPhone":")" + phone
        + R"(","note":"","paymentMethod":")" + (cart.customer ? "debt" : "cash") + R"(","cashReceived":)"
        + (cart.customer ? "0" : "200000") + R"(,"items":[)" + items + "]}}";
}

// The floor: the checkout's statements on a fresh connection of its own.
class Floor {
public:
    explicit Floor(std::filesystem::path path) : m_path(std::move(path)) {}

    // Returns the milliseconds from before the open to after the close, so setting up and closing
    // the connection count as well.
    double checkout(Cart const& cart)
    {
        auto start = Clock::now();
        sqlite3* db = nullptr;
        check(sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr), db);
        sqlite3_extended_result_codes(db, 1);
        // Waits up to five seconds for a lock held by another connection instead of failing at
        // once.
        sqlite3_busy_timeout(db, 5000);
        // foreign_keys, synchronous and trusted_schema belong to the connection and not the file,
        // so every call sets them again. foreign_keys has no effect inside a transaction and must
        // come before BEGIN.
        exec(db, "PRAGMA foreign_keys = ON;");
        exec(db, "PRAGMA journal_mode = WAL;");
        exec(db, "PRAGMA synchronous = FULL;");
        exec(db, "PRAGMA trusted_schema = OFF;");
        // Takes the write lock before the first read, so no other connection can change the stocks
        // between reading and updating them.
        exec(db, "BEGIN IMMEDIATE");
        int64_t total = 0;
        std::vector<int64_t> stocks;
        for (int64_t id : cart.products) {
            // Only the stock is used further down; the other columns are fetched to match the work
            // of a checkout.
            Stmt read(db, "SELECT name, code, unit_name, latest_cost, stock, status FROM products WHERE id = ?1");
            sqlite3_bind_int64(read.s, 1, id);
            if (sqlite3_step(read.s) != SQLITE_ROW)
                fail("floor: product");
            stocks.push_back(sqlite3_column_int64(read.s, 4));
            total += 30000;
        }
        sqlite3_int64 debtor = 0;
        if (cart.customer) {
            Stmt find(db, "SELECT id FROM debtors WHERE normalized_name = ?1 AND phone = ?2");
            std::string key = normalize_name(customer_name(cart.customer));
            std::string phone = customer_phone(cart.customer);
            sqlite3_bind_text(find.s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(find.s, 2, phone.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(find.s) != SQLITE_ROW)
                fail("floor: debtor");
            debtor = sqlite3_column_int64(find.s, 0);
        }
        {
            Stmt insert(db, "INSERT INTO sales_orders(code, customer_name, customer_phone, note, subtotal, total, payment_method, debtor_id) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7)");
            // The final code contains the row id, which is not known before the insert. The call
            // counter and the process id keep this provisional code distinct until it is replaced,
            // within the same transaction.
            std::string temporary = "t" + std::to_string(++m_calls) + "-" + std::to_string(getpid());
            sqlite3_bind_text(insert.s, 1, temporary.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.s, 2, "", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert.s, 3, "", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert.s, 4, "", -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert.s, 5, total);
            sqlite3_bind_text(insert.s, 6, cart.customer ? "debt" : "cash", -1, SQLITE_STATIC);
            // A parameter left unbound is NULL in SQLite, so a cash order gets no debtor.
            if (debtor)
                sqlite3_bind_int64(insert.s, 7, debtor);
            done(insert, db);
        }
        // Must be read before the inserts below, which would replace it with the id of their own
        // row.
        sqlite3_int64 order = sqlite3_last_insert_rowid(db);
        char code[32];
        std::snprintf(code, sizeof code, "DH-%06lld", static_cast<long long>(order));
        {
            Stmt recode(db, "UPDATE sales_orders SET code = ?1 WHERE id = ?2");
            sqlite3_bind_text(recode.s, 1, code, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(recode.s, 2, order);
            done(recode, db);
        }
        std::string reason = std::string("Bán hàng ") + code;
        for (size_t i = 0; i < cart.products.size(); ++i) {
            // ?4 is left unbound and so NULL, and coalesce keeps the present cost. The row matches
            // only while its stock is still the one read above.
            Stmt decrement(db, "UPDATE products SET stock = ?1, latest_cost = coalesce(?4, latest_cost), "
                               "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2 AND stock = ?3 AND status = 'active'");
            sqlite3_bind_int64(decrement.s, 1, stocks[i] - 2);
            sqlite3_bind_int64(decrement.s, 2, cart.products[i]);
            sqlite3_bind_int64(decrement.s, 3, stocks[i]);
            done(decrement, db);
            // An update that matches no row still ends in SQLITE_DONE, so the count of changed
            // rows is what shows a missed product.
            if (sqlite3_changes(db) != 1)
                fail("floor: stock changed");
            Stmt item(db, "INSERT INTO sales_order_items(sale_order_id, product_id, product_name, product_code, unit_name, quantity, "
                          "unit_price, line_total, unit_cost) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
            sqlite3_bind_int64(item.s, 1, order);
            sqlite3_bind_int64(item.s, 2, cart.products[i]);
            sqlite3_bind_text(item.s, 3, "Hàng bán thử", -1, SQLITE_STATIC);
            sqlite3_bind_text(item.s, 4, "HBT", -1, SQLITE_STATIC);
            sqlite3_bind_text(item.s, 5, "Chai", -1, SQLITE_STATIC);
            sqlite3_bind_int64(item.s, 6, 2);
            sqlite3_bind_int64(item.s, 7, 15000);
            sqlite3_bind_int64(item.s, 8, 30000);
            sqlite3_bind_int64(item.s, 9, 1000);
            done(item, db);
            Stmt movement(db, "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, "
                              "reason) VALUES (?1, 'sale', ?2, ?3, ?4, ?5)");
            sqlite3_bind_int64(movement.s, 1, cart.products[i]);
            sqlite3_bind_int64(movement.s, 2, stocks[i]);
            sqlite3_bind_int64(movement.s, 3, stocks[i] - 2);
            sqlite3_bind_int64(movement.s, 4, -2);
            sqlite3_bind_text(movement.s, 5, reason.c_str(), -1, SQLITE_TRANSIENT);
            done(movement, db);
        }
        {
            Stmt pay(db, "INSERT INTO sales_payments(sale_order_id, method, amount, cash_received, change_due) VALUES (?1, ?2, ?3, ?4, ?5)");
            sqlite3_bind_int64(pay.s, 1, order);
            sqlite3_bind_text(pay.s, 2, cart.customer ? "debt" : "cash", -1, SQLITE_STATIC);
            sqlite3_bind_int64(pay.s, 3, total);
            sqlite3_bind_int64(pay.s, 4, cart.customer ? 0 : 200000);
            sqlite3_bind_int64(pay.s, 5, cart.customer ? 0 : 200000 - total);
            done(pay, db);
        }
        if (debtor) {
            Stmt raise(db, "UPDATE debtors SET balance = balance + ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2");
            sqlite3_bind_int64(raise.s, 1, total);
            sqlite3_bind_int64(raise.s, 2, debtor);
            done(raise, db);
            // Read after the update, so the ledger row gets the balance with this sale included.
            Stmt balance(db, "SELECT balance FROM debtors WHERE id = ?1");
            sqlite3_bind_int64(balance.s, 1, debtor);
            if (sqlite3_step(balance.s) != SQLITE_ROW)
                fail("floor: balance");
            Stmt entry(db, "INSERT INTO debt_transactions(debtor_id, sale_order_id, transaction_type, amount, balance_after, note) "
                           "VALUES (?1, ?2, 'sale', ?3, ?4, ?5)");
            std::string note = std::string("Ghi nợ ") + code;
            sqlite3_bind_int64(entry.s, 1, debtor);
            sqlite3_bind_int64(entry.s, 2, order);
            sqlite3_bind_int64(entry.s, 3, total);
            // The value belongs to the current row of the balance statement, which must not be
            // stepped or finalized before this bind.
            sqlite3_bind_int64(entry.s, 4, sqlite3_column_int64(balance.s, 0));
            sqlite3_bind_text(entry.s, 5, note.c_str(), -1, SQLITE_TRANSIENT);
            done(entry, db);
        }
        {
            // The answer, read before COMMIT as the program does.
            Stmt header(db, "SELECT so.id, so.code, so.customer_name, so.customer_phone, so.note, so.total, so.payment_method, "
                            "sp.cash_received, sp.change_due, so.status, so.created_at "
                            "FROM sales_orders so INNER JOIN sales_payments sp ON sp.sale_order_id = so.id WHERE so.id = ?1");
            sqlite3_bind_int64(header.s, 1, order);
            if (sqlite3_step(header.s) != SQLITE_ROW)
                fail("floor: header");
            Stmt lines(db, "SELECT id, product_id, product_name, product_code, unit_name, quantity, unit_price, line_total, "
                           "returned_quantity FROM sales_order_items WHERE sale_order_id = ?1 ORDER BY id");
            sqlite3_bind_int64(lines.s, 1, order);
            // The empty body is intended: stepping makes SQLite fetch every line, which is the
            // work to be timed.
            while (sqlite3_step(lines.s) == SQLITE_ROW) {
            }
        }
        exec(db, "COMMIT");
        // All statements are finalized by now, each in its own scope. One left open would make
        // sqlite3_close_v2 put off the real close. If this is the last connection to the file,
        // closing also runs the WAL checkpoint, which is why the clock is read afterwards.
        sqlite3_close_v2(db);
        return ms_since(start);
    }

private:
    // Finalizes its statement at the end of the scope. Pass it by reference, as done() does,
    // because a copy would finalize the same statement twice.
    struct Stmt {
        Stmt(sqlite3* db, char const* sql)
        {
            if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
                fail(std::string("floor: ") + sqlite3_errmsg(db));
        }
        ~Stmt() { sqlite3_finalize(s); }
        sqlite3_stmt* s = nullptr;
    };
    // A null handle has no message of its own, so the text then comes from the result code.
    static void check(int rc, sqlite3* db)
    {
        if (rc != SQLITE_OK)
            fail(std::string("floor: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
    static void exec(sqlite3* db, char const* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }
    // For statements that return no rows; a row coming back counts as a failure too.
    static void done(Stmt& statement, sqlite3* db)
    {
        if (sqlite3_step(statement.s) != SQLITE_DONE)
            fail(std::string("floor: ") + sqlite3_errmsg(db));
    }

    std::filesystem::path m_path;
    int64_t m_calls = 0;
};

// A ratio above 1 means the driver is slower than the floor.
void print_pair(char const* what, Figures program, Figures floor)
{
    std::printf("%s: driver median %.1f ms, p99 %.1f ms; floor median %.1f ms, p99 %.1f ms; ratio median %.2f, p99 %.2f\n", what,
        program.median, program.p99, floor.median, floor.p99, program.median / floor.median, program.p99 / floor.p99);
}

void print_read(char const* what, Timing const& t)
{
    std::printf("%s: median %.1f ms, p99 %.1f ms (reply %.1f kB)\n", what, t.median, t.p99, static_cast<double>(t.reply_bytes) / 1e3);
}

}

int main(int argc, char** argv)
{
    // Both uses have two arguments, so the word "fill" in first place decides. Creating the
    // database is left out of the printed time.
    if (argc == 3 && std::string_view(argv[1]) == "fill") {
        Database db = must(init_database(std::filesystem::path(argv[2]) / "com.orvan.velm"), "init");
        auto fill_start = Clock::now();
        fill(db);
        std::printf("fill %d products, %d orders: %.0f ms\n", product_count, order_count, ms_since(fill_start));
        return 0;
    }
    if (argc != 3)
        fail("usage: sales_bench fill <XDG_DATA_HOME> | sales_bench <velm-cmd> <filled XDG_DATA_HOME>");
    std::string const program = argv[1];
    std::string const xdg = start_run_folder();
    // The checkouts below add to the file: each run starts from the same one.
    std::filesystem::copy(argv[2], xdg, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    Database db = must(init_database(std::filesystem::path(xdg) / "com.orvan.velm"), "init");

    // A fixed seed gives the same carts in each run. The driver and the floor draw from one
    // sequence, so they sell different carts of the same shape.
    std::mt19937 random(11);
    auto cart = [&](bool credit) {
        Cart c;
        // Draws until there are five different products, as the floor requires.
        while (c.products.size() < 5) {
            int64_t id = 13 + static_cast<int64_t>(random() % product_count);
            if (std::find(c.products.begin(), c.products.end(), id) == c.products.end())
                c.products.push_back(id);
        }
        c.customer = credit ? static_cast<int>(random() % debtor_count) + 1 : 0;
        return c;
    };

    Driver driver(program, xdg);
    // Works on the same file as the driver, so both see it grow by the same orders.
    Floor floor(db.database_path);
    constexpr int runs = 100;
    for (bool credit : {false, true}) {
        std::vector<double> program_times, floor_times;
        // The first calls of each path are left out: the driver's time is cleared below and the
        // floor's is not stored.
        timed_call(driver, checkout_line(cart(credit)), program_times);  // warm both paths once
        floor.checkout(cart(credit));
        program_times.clear();
        for (int i = 0; i < runs; ++i) {
            timed_call(driver, checkout_line(cart(credit)), program_times);
            floor_times.push_back(floor.checkout(cart(credit)));
        }
        print_pair(credit ? "sale_checkout, 5 lines on credit" : "sale_checkout, 5 lines in cash", figures_of(program_times),
            figures_of(floor_times));
    }

    // Beside a second connection that stays open and idle (a database tool,
    // another velm-cmd reading): SQLite then skips the checkpoint when the
    // driver's connection closes, so what the commit syncs is all it pays.
    {
        Connection idle = must(open_connection(db.database_path), "idle connection");
        // SQLite opens the file lazily, so a query is needed for this connection to count as a
        // user of the WAL. The script runs to its end and leaves no read open.
        must(exec_script(idle.get(), "SELECT count(*) FROM products"), "idle connection");
        std::vector<double> times;
        timed_call(driver, checkout_line(cart(false)), times);
        times.clear();
        for (int i = 0; i < runs; ++i)
            timed_call(driver, checkout_line(cart(false)), times);
        Figures figures = figures_of(times);
        std::printf("sale_checkout, 5 lines in cash, beside an idle connection: driver median %.1f ms, p99 %.1f ms\n", figures.median,
            figures.p99);
    }

    struct Read {
        char const* what;
        std::string line;
    };
    // These run after 505 checkouts have been added to the copy. Order 150,000 is divisible by 30,
    // so it is a credit sale with a return; 50,012 is the filled products plus the 12 of the seed.
    Read const reads[] = {
        {"sales_history_list, one day (2026-06-15)",
            R"(sales_history_list {"filter":{"fromDate":"2026-06-15","toDate":"2026-06-15","keyword":""}})"},
        {"sales_history_list, one month (2026-06)",
            R"(sales_history_list {"filter":{"fromDate":"2026-06-01","toDate":"2026-06-30","keyword":""}})"},
        {"sales_history_list, one month with a keyword",
            R"(sales_history_list {"filter":{"fromDate":"2026-06-01","toDate":"2026-06-30","keyword":"khách quen số 12"}})"},
        {"sales_products_list, 50,012 products", "sales_products_list {}"},
        {"sale_order_get", R"(sale_order_get {"orderId":150000})"},
    };
    for (Read const& read : reads)
        print_read(read.what, time_calls(driver, read.line, 20));
    // The driver works on files in the run folder, so it is ended before the folder is removed.
    driver.finish();
    std::filesystem::remove_all(xdg);
    return 0;
}
