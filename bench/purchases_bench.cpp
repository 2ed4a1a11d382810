// Benchmark of goods-in receipts and the debt books through the headless
// driver, on a data folder filled with 50,000 products, 100,000 receipts
// (1 to 8 lines each, a third unpaid), 5,000 customers and 5,000 suppliers
// with their ledgers:
//   - debt_accounts_list of each book (5,000 accounts), target < 50 ms;
//   - purchase_history_list for one month and purchase_products_list,
//     target < 50 ms each;
//   - purchase_create of an unpaid 50-line receipt, median and p99, side by
//     side with the floor: the same statements written straight against
//     SQLite on a fresh connection with the four PRAGMAs, the runs
//     interleaved so both meet the same disk. Target: each ≤ 1.5 × the floor.
//
//   purchases_bench <path to velm-cmd>
//   purchases_bench fill <XDG_DATA_HOME>   (a filled folder, to profile by hand)
#include "bench_driver.h"
#include "db/connection.h"
#include "db/database.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace bench;

namespace {

// The sizes have lower bounds set by the receipt below: it needs products up to id 1050 and
// supplier 7. receipt_lines also sizes the text arrays of Floor, so both sides of the comparison
// follow one constant.
constexpr int product_count = 50'000;
constexpr int receipt_count = 100'000;
constexpr int account_count = 5'000;
constexpr int receipt_lines = 50;
constexpr int create_runs = 200;

// Fills a new database with SQL that computes each value from a row number, so every run measures
// the same data. It is meant for one use per folder: receipts are inserted with explicit ids
// counted from 1.
void fill(Database const& db)
{
    Connection conn = must(open_connection(db.database_path), "open");
    // One transaction around the whole fill means one commit, where separate statements would each
    // pay for their own. It also leaves nothing behind if the script fails half way.
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()), "begin");
    std::string const products = std::to_string(product_count), receipts = std::to_string(receipt_count),
                      accounts = std::to_string(account_count);
    // Order matters: later statements select from rows inserted earlier, and balances are summed
    // once the ledgers exist. Receipt 3 shows the arithmetic: 3 % 8 + 1 = 4 lines of 10 × 1,000,
    // total 40,000, unpaid because 3 divides by 3, supplier 4. The item insert uses the same 3 % 8
    // + 1, which keeps totals equal to the sum of lines. The last receipt falls 1,095 days after
    // 2024-01-01, on 2026-12-31. Each customer whose id is not a multiple of 5 gets four entries
    // of 1,000 and a balance of 4,000; the others stay at zero.
    must(exec_script(conn.get(),
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + products + ") "
        "INSERT INTO products(name, code, barcode, sale_price, latest_cost, stock, unit_name, low_stock, status) "
        "SELECT 'Sản phẩm thử nghiệm số ' || i, 'SPTN-' || i, '89' || (100000000000 + i), 1000 * (i % 500 + 1), "
        "800 * (i % 500 + 1), i % 1000, 'Chai', 5, CASE WHEN i % 20 = 0 THEN 'inactive' ELSE 'active' END FROM n;"
        "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) "
        "SELECT id, 'initial', 0, stock, stock, 'Tồn kho ban đầu' FROM products WHERE id > 12;"
        "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) "
        "SELECT id, 'anh-' || id || '-' || k || '.jpg', 'anh.jpg', 'image/jpeg', k, k = 1 FROM products, "
        "(SELECT 0 AS k UNION ALL SELECT 1) WHERE id % 2 = 0;"

        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + accounts + ") "
        "INSERT INTO supplier_accounts(name, normalized_name) SELECT 'Nhà cung cấp ' || i, 'nha cung cap ' || i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + accounts + ") "
        "INSERT INTO debtors(name, normalized_name, phone) SELECT 'Khách hàng ' || i, 'khach hang ' || i, '09' || (10000000 + i) FROM n;"

        // Receipts spread over three years, one time stamp per receipt.
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + receipts + ") "
        "INSERT INTO purchase_receipts(id, code, purchase_date, supplier_name, total, payment_status, supplier_account_id, created_at) "
        "SELECT i, printf('PN-%06d', i), date('2024-01-01', '+' || (i * 1095 / " + receipts + ") || ' days'), "
        "'Nhà cung cấp ' || (i % " + accounts + " + 1), (i % 8 + 1) * 10000, "
        "CASE WHEN i % 3 = 0 THEN 'unpaid' ELSE 'paid' END, CASE WHEN i % 3 = 0 THEN i % " + accounts + " + 1 END, "
        "date('2024-01-01', '+' || (i * 1095 / " + receipts + ") || ' days') || 'T' || printf('%02d:%02d:00.000', i % 24, i % 60) FROM n;"
        "WITH RECURSIVE j(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM j WHERE k < 8) "
        "INSERT INTO purchase_receipt_items(purchase_receipt_id, product_id, product_name, product_code, unit_name, quantity, unit_cost, line_total) "
        "SELECT r.id, (r.id * 7 + k * 13) % " + products + " + 1, 'Sản phẩm', 'SPTN', 'Chai', 10, 1000, 10000 "
        "FROM purchase_receipts r, j WHERE k <= r.id % 8 + 1;"

        // Ledgers: the unpaid receipts, and four hand entries per customer.
        "INSERT INTO supplier_debt_transactions(supplier_account_id, purchase_receipt_id, transaction_type, amount, balance_after, note, created_at) "
        "SELECT supplier_account_id, id, 'purchase', total, total, 'Chưa trả ' || code, created_at FROM purchase_receipts "
        "WHERE payment_status = 'unpaid' ORDER BY id;"
        "UPDATE supplier_accounts SET balance = (SELECT COALESCE(SUM(amount), 0) FROM supplier_debt_transactions t "
        "WHERE t.supplier_account_id = supplier_accounts.id);"
        "WITH RECURSIVE j(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM j WHERE k < 4) "
        "INSERT INTO debt_transactions(debtor_id, transaction_type, amount, balance_after, created_at) "
        "SELECT d.id, 'manual_debt', 1000, 1000 * k, printf('2025-%02d-%02dT08:00:00.000', k, d.id % 28 + 1) FROM debtors d, j "
        "WHERE d.id % 5 <> 0 ORDER BY d.id, k;"
        "UPDATE debtors SET balance = (SELECT COALESCE(SUM(amount), 0) FROM debt_transactions t WHERE t.debtor_id = debtors.id);"),
        "fill");
    must(tx.commit(), "commit");
}

// Products 1001 to 1050, ten of each, unit cost 1,000, supplier 7.
std::string create_line()
{
    // One request line: the command name, a space, then its JSON. Quantity, cost, date, supplier
    // and status have to agree with what Floor::run_once writes, or the two timings would compare
    // different work.
    std::string line = R"(purchase_create {"input":{"purchaseDate":"2026-03-15","supplierName":"Nhà cung cấp 7","note":"",)"
                       R"("paymentStatus":"unpaid","items":[)";
    for (int i = 0; i < receipt_lines; ++i) {
        if (i)
            line += ',';
        line += R"({"productId":)" + std::to_string(1001 + i) + R"(,"quantity":10,"unitCost":1000})";
    }
    return line + "]}}";
}

// The floor: the receipt's statements on a fresh connection, nothing else.
class Floor {
public:
    // Only the path is kept. The connection is opened anew in run_once, so that its cost is part
    // of each measured run.
    explicit Floor(std::filesystem::path path) : m_path(std::move(path)) {}

    // Records one whole receipt in one transaction, from opening the file to closing it. The
    // changes last: each run adds a receipt, raises 50 stocks by 10 and the supplier's balance by
    // 500,000. Repeated runs still work because stock and balance are read afresh.
    void run_once()
    {
        sqlite3* db = nullptr;
        // NOMUTEX drops SQLite's own locking of the connection, which fits a handle that stays
        // within this one call on one thread.
        check(sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr), db, "open");
        sqlite3_extended_result_codes(db, 1);
        // The measured program writes to the same file, so a held lock is waited for, up to five
        // seconds, before the call gives up.
        sqlite3_busy_timeout(db, 5000);
        // These have to come before BEGIN: inside a transaction foreign_keys is ignored, and
        // journal_mode and synchronous cannot be switched there. With WAL and FULL, each commit
        // waits for the log to reach the disk, which is a large part of what is measured.
        exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA trusted_schema = OFF;");
        // Takes the write lock before the stocks are read, so no other connection can change them
        // between the SELECT and the UPDATE.
        exec(db, "BEGIN IMMEDIATE");

        // The stock as it was read, kept for the guarded UPDATE and for the movement row.
        struct Line { int64_t id, before; };
        std::vector<Line> lines;
        lines.reserve(receipt_lines);
        sqlite3_stmt* product = prepare(db, "SELECT name, code, unit_name, stock FROM products WHERE id = ?1");
        for (int i = 0; i < receipt_lines; ++i) {
            // A statement that has been stepped must be reset before it takes new values; binding
            // without it fails with SQLITE_MISUSE. On the first pass the reset does nothing.
            sqlite3_reset(product);
            sqlite3_bind_int64(product, 1, 1001 + i);
            if (sqlite3_step(product) != SQLITE_ROW)
                fail("floor: product");
            // Copied into strings because SQLite's text is gone after the next reset or step,
            // while the item rows need it in the later loop.
            m_names[i] = reinterpret_cast<char const*>(sqlite3_column_text(product, 0));
            m_codes[i] = reinterpret_cast<char const*>(sqlite3_column_text(product, 1));
            m_units[i] = reinterpret_cast<char const*>(sqlite3_column_text(product, 2));
            lines.push_back({1001 + i, sqlite3_column_int64(product, 3)});
        }
        sqlite3_finalize(product);
        // Ten pieces at 1,000 make 10,000 a line, so 50 lines come to 500,000, the sum of the
        // line_total values inserted below.
        int64_t total = 10'000 * receipt_lines;

        // Looks the supplier up by the normalized spelling that fill stored beside the name, so no
        // normalizing is done here.
        sqlite3_stmt* find = prepare(db, "SELECT id FROM supplier_accounts WHERE normalized_name = ?1");
        sqlite3_bind_text(find, 1, "nha cung cap 7", -1, SQLITE_TRANSIENT);
        if (sqlite3_step(find) != SQLITE_ROW)
            fail("floor: supplier");
        int64_t account = sqlite3_column_int64(find, 0);
        sqlite3_finalize(find);

        sqlite3_stmt* receipt = prepare(db, "INSERT INTO purchase_receipts(code, purchase_date, supplier_name, note, total, payment_status, "
                                            "supplier_account_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        // The final code contains the row id, which exists only after the insert. A temporary code
        // goes in first and the UPDATE below replaces it.
        sqlite3_bind_text(receipt, 1, "0123456789abcdef0123456789abcdef", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(receipt, 2, "2026-03-15", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(receipt, 3, "Nhà cung cấp 7", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(receipt, 4, "", -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(receipt, 5, total);
        sqlite3_bind_text(receipt, 6, "unpaid", -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(receipt, 7, account);
        step_once(receipt, "receipt");
        // Read before the next INSERT on this connection, which would replace the value.
        int64_t receipt_id = sqlite3_last_insert_rowid(db);
        char code[32];
        // Pads to six digits and never cuts: id 42 gives PN-000042, id 100001 gives PN-100001.
        // Even a 19-digit id fits in the 32 bytes.
        std::snprintf(code, sizeof code, "PN-%06lld", static_cast<long long>(receipt_id));
        sqlite3_stmt* set_code = prepare(db, "UPDATE purchase_receipts SET code = ?1 WHERE id = ?2");
        sqlite3_bind_text(set_code, 1, code, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(set_code, 2, receipt_id);
        step_once(set_code, "code");

        // The condition stock = ?3 lets the update through only if the stock is still the one read
        // above. The three statements are prepared once and reused for each line, which saves
        // parsing them 50 times.
        sqlite3_stmt* stock = prepare(db, "UPDATE products SET stock = ?1, latest_cost = coalesce(?4, latest_cost), updated_at = "
                                          "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2 AND stock = ?3");
        sqlite3_stmt* item = prepare(db, "INSERT INTO purchase_receipt_items(purchase_receipt_id, product_id, product_name, product_code, "
                                         "unit_name, quantity, unit_cost, line_total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        sqlite3_stmt* movement = prepare(db, "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, "
                                             "quantity_delta, reason) VALUES (?1, 'purchase', ?2, ?3, ?4, ?5)");
        std::string reason = std::string("Nhập hàng ") + code;
        for (int i = 0; i < receipt_lines; ++i) {
            Line const& line = lines[static_cast<size_t>(i)];
            sqlite3_reset(stock);
            sqlite3_bind_int64(stock, 1, line.before + 10);
            sqlite3_bind_int64(stock, 2, line.id);
            sqlite3_bind_int64(stock, 3, line.before);
            sqlite3_bind_int64(stock, 4, 1000);
            step_done(stock, "stock");
            // An UPDATE that matches no row still ends with SQLITE_DONE, so the changed-row count
            // is what tells. It has to be read before the item INSERT sets it again.
            if (sqlite3_changes(db) != 1)
                fail("floor: stock changed");
            sqlite3_reset(item);
            sqlite3_bind_int64(item, 1, receipt_id);
            sqlite3_bind_int64(item, 2, line.id);
            sqlite3_bind_text(item, 3, m_names[i].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(item, 4, m_codes[i].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(item, 5, m_units[i].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(item, 6, 10);
            sqlite3_bind_int64(item, 7, 1000);
            sqlite3_bind_int64(item, 8, 10'000);
            step_done(item, "item");
            sqlite3_reset(movement);
            // The movement must add up: quantity_before plus quantity_delta is quantity_after, and
            // that equals the stock just written. A stock of 1 gives 1, 10 and 11.
            sqlite3_bind_int64(movement, 1, line.id);
            sqlite3_bind_int64(movement, 2, line.before);
            sqlite3_bind_int64(movement, 3, line.before + 10);
            sqlite3_bind_int64(movement, 4, 10);
            sqlite3_bind_text(movement, 5, reason.c_str(), -1, SQLITE_TRANSIENT);
            step_done(movement, "movement");
        }
        sqlite3_finalize(stock);
        sqlite3_finalize(item);
        sqlite3_finalize(movement);

        // The balance is raised inside SQL and read back afterwards, so that the ledger entry can
        // store the balance after this purchase. Reading first would give the old one: with
        // 120,000 owed, the entry has to say 620,000.
        sqlite3_stmt* raise = prepare(db, "UPDATE supplier_accounts SET balance = balance + ?1, updated_at = "
                                          "strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = ?2");
        sqlite3_bind_int64(raise, 1, total);
        sqlite3_bind_int64(raise, 2, account);
        step_once(raise, "raise");
        sqlite3_stmt* balance = prepare(db, "SELECT balance FROM supplier_accounts WHERE id = ?1");
        sqlite3_bind_int64(balance, 1, account);
        if (sqlite3_step(balance) != SQLITE_ROW)
            fail("floor: balance");
        int64_t after = sqlite3_column_int64(balance, 0);
        sqlite3_finalize(balance);
        sqlite3_stmt* entry = prepare(db, "INSERT INTO supplier_debt_transactions(supplier_account_id, purchase_receipt_id, transaction_type, "
                                          "amount, balance_after, note) VALUES (?1, ?2, 'purchase', ?3, ?4, ?5)");
        sqlite3_bind_int64(entry, 1, account);
        sqlite3_bind_int64(entry, 2, receipt_id);
        sqlite3_bind_int64(entry, 3, total);
        sqlite3_bind_int64(entry, 4, after);
        // The same wording as the notes fill writes for unpaid receipts, followed by the new code.
        std::string note = std::string("Chưa trả ") + code;
        sqlite3_bind_text(entry, 5, note.c_str(), -1, SQLITE_TRANSIENT);
        step_once(entry, "entry");

        // The answer: the receipt and its lines, read before COMMIT.
        sqlite3_stmt* head = prepare(db, "SELECT id, code, purchase_date, supplier_name, note, total, payment_status, created_at "
                                         "FROM purchase_receipts WHERE id = ?1");
        sqlite3_bind_int64(head, 1, receipt_id);
        if (sqlite3_step(head) != SQLITE_ROW)
            fail("floor: read back");
        sqlite3_finalize(head);
        sqlite3_stmt* rows = prepare(db, "SELECT id, product_id, product_name, product_code, unit_name, quantity, unit_cost, line_total "
                                         "FROM purchase_receipt_items WHERE purchase_receipt_id = ?1 ORDER BY id");
        sqlite3_bind_int64(rows, 1, receipt_id);
        // The empty body is intended: stepping to the end makes SQLite read each line of the
        // receipt, and that is the work to be timed.
        while (sqlite3_step(rows) == SQLITE_ROW) {
        }
        sqlite3_finalize(rows);
        // Up to here the changes belong to this connection alone; this makes them lasting and pays
        // for the disk sync.
        exec(db, "COMMIT");
        // The statements are finalized by now, so the connection closes at once. With one still
        // open, sqlite3_close_v2 would put the closing off until that statement is finalized.
        sqlite3_close_v2(db);
    }

private:
    // Reports a failed call with SQLite's message. When opening gives no handle there is no
    // connection to ask, so the text comes from the result code alone.
    static void check(int rc, sqlite3* db, char const* what)
    {
        if (rc != SQLITE_OK)
            fail(std::string("floor: ") + what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
    // Passes the SQL itself as the label, so a failure names the statement that caused it.
    static void exec(sqlite3* db, char const* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }
    // The caller owns the statement and must finalize it, directly or through step_once.
    static sqlite3_stmt* prepare(sqlite3* db, char const* sql)
    {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
        return statement;
    }
    // For statements that return no rows: SQLITE_ROW counts as a failure too. The statement is
    // neither reset nor finalized, so a loop resets it before binding again.
    static void step_done(sqlite3_stmt* statement, char const* what)
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail(std::string("floor: ") + what + ": " + sqlite3_errmsg(sqlite3_db_handle(statement)));
    }
    // Each single-use statement is finalized right after its step.
    static void step_once(sqlite3_stmt* statement, char const* what)
    {
        step_done(statement, what);
        sqlite3_finalize(statement);
    }

    std::filesystem::path m_path;
    // Texts of the products, filled by the first loop of run_once and read by the second at the
    // same index. As members they can reuse their storage from run to run.
    std::string m_names[receipt_lines], m_codes[receipt_lines], m_units[receipt_lines];
};

}

int main(int argc, char** argv)
{
    // Fills the given folder and stops there: nothing is timed and the data stays for later use.
    if (argc == 3 && std::string_view(argv[1]) == "fill") {
        fill(must(init_database(std::filesystem::path(argv[2]) / "com.orvan.velm"), "init"));
        return 0;
    }
    if (argc != 2)
        fail("usage: purchases_bench <velm-cmd> | purchases_bench fill <XDG_DATA_HOME>");
    std::string const program = argv[1];
    std::string const root = start_run_folder();

    // The data goes below the same root that is handed to Driver, and it is filled before the
    // driver starts.
    Database db = must(init_database(std::filesystem::path(root) / "com.orvan.velm"), "init");
    auto fill_start = Clock::now();
    fill(db);
    std::printf("fill %d products, %d receipts, %d customers and %d suppliers: %.0f ms\n", product_count, receipt_count,
        account_count, account_count, ms_since(fill_start));

    Driver driver(program, root);
    struct Read {
        char const* label;
        std::string line;
    };
    // The reads run before any purchase_create, so they see just the filled data. June 2025 is 30
    // of about 1,095 days, which makes roughly 2,740 of the 100,000 receipts.
    Read const reads[] = {
        {"debt_accounts_list, customers (5,000)", R"(debt_accounts_list {"filter":{"partyKind":"customer","keyword":""}})"},
        {"debt_accounts_list, suppliers (5,000)", R"(debt_accounts_list {"filter":{"partyKind":"supplier","keyword":""}})"},
        {"purchase_history_list, one month", R"(purchase_history_list {"filter":{"fromDate":"2025-06-01","toDate":"2025-06-30","supplier":"","paymentStatus":""}})"},
        {"purchase_products_list (50,000)", "purchase_products_list {}"},
    };
    for (auto const& read : reads) {
        Timing t = time_calls(driver, read.line, 20);
        std::printf("%s: median %.1f ms, p99 %.1f ms, best %.1f ms (reply %.2f MB) [target < 50 ms]\n", read.label, t.median, t.p99,
            t.best, static_cast<double>(t.reply_bytes) / 1e6);
    }

    // Interleaved, so that both pay the same fsync latency of this disk.
    std::string const line = create_line();
    Floor floor(db.database_path);
    // One untimed run of each side first, so that costs met only once, such as cold caches, stay
    // out of the figures.
    call_ok(driver, line);
    floor.run_once();
    std::vector<double> program_times, floor_times;
    for (int i = 0; i < create_runs; ++i) {
        // Turn about, so that neither always follows the other's checkpoint.
        for (int turn = 0; turn < 2; ++turn) {
            // Run 0 goes program then floor, run 1 floor then program, and so on. Each side still
            // gets one timing per run, 200 in all.
            bool const program_turn = (i + turn) % 2 == 0;
            auto start = Clock::now();
            if (program_turn)
                call_ok(driver, line);
            else
                floor.run_once();
            (program_turn ? program_times : floor_times).push_back(ms_since(start));
        }
    }
    // The median shows the usual cost. The p99 of 200 runs rests on the slowest few, so it moves
    // more from one benchmark run to the next.
    double pm = quantile(program_times, 0.5), pp = quantile(program_times, 0.99);
    double fm = quantile(floor_times, 0.5), fp = quantile(floor_times, 0.99);
    // The ratios are printed next to their target but not enforced: the exit status is 0 even when
    // a target is missed.
    std::printf("purchase_create of %d lines (%d runs): median %.2f ms vs floor %.2f ms (x%.2f), p99 %.2f ms vs floor %.2f ms (x%.2f) "
                "[target each <= x1.5]\n",
        receipt_lines, create_runs, pm, fm, pm / fm, pp, fp, pp / fp);
    // The driver is finished before its data folder is deleted.
    driver.finish();
    std::filesystem::remove_all(root);
    return 0;
}
