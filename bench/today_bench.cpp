// Benchmark of the Today page's reads, the period report and the backup
// commands, called in-process on a synthetic shop: 300,000 orders over ten
// years (600,000 lines) in a database file of about 200 MB.
//
//   today_bench            fills a temporary folder, prints one line per figure
//   today_bench <folder>   the same in a given data folder (kept afterwards)
//   today_bench <folder> reads   only the dashboard and the report
//
// Not a test: figures depend on the machine. Each figure is the median of
// its runs; the backup floor and the commands run side by side, in turn.
#include "bench_driver.h"
#include "contract/encode.h"
#include "db/connection.h"
#include "db/database.h"
#include "today/backup_files.h"
#include "today/today_commands.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::must;

double cpu_ms()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The processor time of the runs, beside the wall time: the machine may be shared.
double last_cpu_ms = 0;

double time_ms(std::function<void()> const& work)
{
    double cpu_start = cpu_ms();
    auto start = Clock::now();
    work();
    last_cpu_ms = cpu_ms() - cpu_start;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 300,000 orders spread over the ten years before today, two lines each;
// expenses with long descriptions bring the file to about 200 MB.
void fill(Database const& db)
{
    Connection conn = must(open_connection(db.database_path), "open");
    must(exec_script(conn.get(), R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000)
INSERT INTO sales_orders(code, customer_name, subtotal, total, payment_method, status, created_at)
SELECT 'DH-' || printf('%06d', i), CASE WHEN i % 4 = 0 THEN 'Chị Lan' ELSE '' END, 40000, 40000,
       CASE i % 3 WHEN 0 THEN 'cash' WHEN 1 THEN 'transfer' ELSE 'debt' END, 'completed',
       strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime', '-' || ((300000 - i) * 3650 / 300000) || ' days', '-' || (i % 36000) || ' seconds')
FROM n;
INSERT INTO sales_order_items(sale_order_id, product_id, product_name, product_code, unit_name, quantity, unit_price, line_total,
                              returned_quantity, unit_cost)
SELECT so.id, 1, 'Nước suối tinh khiết 500ml', 'NSTK500-1', 'Chai', k.q, 20000 / k.q, 20000,
       CASE WHEN so.id % 50 = 0 THEN 1 ELSE 0 END, 12000 / k.q
FROM sales_orders so CROSS JOIN (SELECT 1 AS q UNION ALL SELECT 2) k;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 160000)
INSERT INTO expenses(amount, category, description, created_at)
SELECT 1000 + i, 'other', printf('%.500c', 'x'), strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime', '-' || (i % 3650) || ' days')
FROM n;
COMMIT;
)sql"), "fill");
}

void report(char const* name, double ms, char const* target)
{
    std::cout << name << ": " << ms << " ms (" << target << "; processor time of the last run " << last_cpu_ms << " ms)" << std::endl;
}

}

int main(int argc, char** argv)
{
    bool keep = argc > 1;
    fs::path data = keep ? fs::path(argv[1]) : fs::temp_directory_path() / ("velm-today-bench-" + std::to_string(::getpid()));
    fs::create_directories(data);
    Database db = must(init_database(data), "init");
    if (must(query_integer(must(open_connection(db.database_path), "open").get(), "SELECT COUNT(*) FROM sales_orders"), "count") == 0) {
        double filled = time_ms([&] { fill(db); });
        std::cout << "fill: " << filled / 1000 << " s\n";
    }
    std::cout << "database: " << fs::file_size(db.database_path) / 1e6 << " MB\n";

    {
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i)
            runs.push_back(time_ms([&] { must(today_dashboard(db), "today_dashboard"); }));
        report("today_dashboard", median(runs), "< 30 ms");
    }
    std::string today = must(today_dashboard(db), "today_dashboard").today;
    auto years_back = [&](int years) {
        Connection conn = must(open_connection(db.database_path), "open");
        return must(query_text(conn.get(), "SELECT date('now', 'localtime', '-" + std::to_string(years) + " years', '+1 day')"), "date");
    };
    for (int years : {1, 10}) {
        ReportFilter filter {years_back(years), today};
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i)
            runs.push_back(time_ms([&] { must(value_to_json(must(report_summary(db, filter), "report_summary")), "json"); }));
        std::string name = "report_summary " + std::to_string(years) + (years == 1 ? " year" : " years");
        report(name.c_str(), median(runs), years == 1 ? "< 100 ms" : "< 500 ms");
    }

    if (argc > 2 && std::string(argv[2]) == "reads")
        return 0;


    // The floor: a bare copy and the same verification, no name or history.
    std::vector<double> floor_runs, backup_runs, restore_runs;
    int64_t chosen = must(create_backup(db, "backup", std::nullopt), "backup").id;
    for (int i = 0; i < 3; ++i) {
        fs::path bare = db.backups_dir / ("bare-" + std::to_string(i) + ".sqlite3");
        floor_runs.push_back(time_ms([&] {
            Connection conn = must(open_connection(db.database_path), "open");
            Statement vacuum = must(Statement::prepare(conn.get(), "VACUUM INTO ?1"), "prepare");
            must(vacuum.bind(1, std::string_view(bare.native())), "bind");
            must(vacuum.exec(), "VACUUM INTO");
            must(verify_backup_file(bare), "verify");
        }));
        fs::remove(bare);
        backup_runs.push_back(time_ms([&] { must(create_backup(db, "backup", std::nullopt), "backup_create"); }));
        restore_runs.push_back(time_ms([&] { must(backup_restore(db, {chosen, "PHỤC HỒI"}), "backup_restore"); }));
    }
    double floor = median(floor_runs);
    std::cout << "VACUUM INTO + verification (floor): " << floor << " ms\n";
    std::cout << "backup_create: " << median(backup_runs) << " ms = " << median(backup_runs) / floor << " x floor (<= 1.2)\n";
    std::cout << "backup_restore: " << median(restore_runs) << " ms = " << median(restore_runs) / floor << " x floor (<= 2.5)" << std::endl;

    if (!keep)
        fs::remove_all(data);
    return 0;
}
