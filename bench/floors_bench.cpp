// A command through velm-cmd side by side with its floor (bench/*_floor.c:
// the program's own statements and the same bytes, in plain C on SQLite),
// both driven over their pipes, calls alternating so both meet the same
// machine. The replies must be byte for byte the same (a report's
// computation time, "updatedAt", aside); prints both medians and their ratio.
//
//   floors_bench fill <XDG_DATA_HOME> <n>   a catalogue of n products
//   floors_bench compare <velm-cmd> <floor> <XDG_DATA_HOME> <label> <line> [<runs>]
//
// Not a test: figures depend on the machine.
#include "bench_driver.h"
#include "db/connection.h"
#include "db/database.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace bench;

// n products: names of four kinds that differ in ASCII case and in accented
// letters, repeated names (the id decides), every 20th product stopped, two
// conversion units each, and pictures on half of them (the second marked as
// cover on every fourth).
void fill(Database const& db, int n)
{
    Connection conn = must(open_connection(db.database_path), "open");
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()), "begin");
    std::string const count = std::to_string(n);
    must(exec_script(conn.get(),
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + count + ") "
        "INSERT INTO products(name, code, barcode, sale_price, latest_cost, stock, unit_name, low_stock, status) "
        "SELECT CASE i % 4 WHEN 0 THEN 'Sản phẩm thử nghiệm số ' WHEN 1 THEN 'bánh quy bơ hộp thiếc ' "
        "WHEN 2 THEN 'NƯỚC SUỐI tinh khiết chai ' ELSE 'Nước ngọt có ga lon ' END || ((i * 7919) % (" + count + " / 2 + 1)), "
        "'SPTN-' || i, CASE WHEN i % 7 = 0 THEN NULL ELSE '89' || (100000000000 + i) END, 1000 * (i % 500 + 1), "
        "800 * (i % 500 + 1), i % 1000, 'Chai', 5, CASE WHEN i % 20 = 0 THEN 'inactive' ELSE 'active' END FROM k;"
        "INSERT INTO product_conversion_units(product_id, position, unit_name, conversion_factor, sale_price) "
        "SELECT id, p, CASE p WHEN 0 THEN 'Lốc' ELSE 'Thùng' END, CASE p WHEN 0 THEN 6 ELSE 24 END, sale_price * (p + 1) * 6 "
        "FROM products, (SELECT 0 AS p UNION ALL SELECT 1) WHERE id > 12;"
        "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) "
        "SELECT id, 'anh-' || id || '-' || k || '.jpg', 'anh.jpg', 'image/jpeg', k, k = 1 AND id % 4 = 0 FROM products, "
        "(SELECT 0 AS k UNION ALL SELECT 1) WHERE id % 2 = 0 AND id > 12;"), "fill");
    must(tx.commit(), "commit");
}

// The reply with the value of "updatedAt" blanked: the one member that
// says when the answer was made.
std::string comparable(std::string reply)
{
    std::string const key = "\"updatedAt\":\"";
    size_t at = reply.find(key);
    if (at != std::string::npos) {
        size_t start = at + key.size(), end = reply.find('"', start);
        if (end != std::string::npos)
            reply.replace(start, end - start, "");
    }
    return reply;
}

double median(std::vector<double> times) { return quantile(std::move(times), 0.5); }

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "fill") {
        Database db = must(init_database(std::filesystem::path(argv[2]) / "com.orvan.velm"), "init");
        auto start = Clock::now();
        fill(db, std::atoi(argv[3]));
        std::printf("fill %s products: %.0f ms\n", argv[3], ms_since(start));
        return 0;
    }
    if ((argc != 7 && argc != 8) || std::string_view(argv[1]) != "compare")
        fail("usage: floors_bench fill <XDG_DATA_HOME> <n> | floors_bench compare <velm-cmd> <floor> <XDG_DATA_HOME> <label> <line> [<runs>]");
    // A relative XDG_DATA_HOME counts as unset for velm-cmd: the path goes absolute.
    std::string const program = argv[2], floor_program = argv[3], label = argv[5], line = argv[6];
    std::string const xdg = std::filesystem::absolute(argv[4]).string();
    int const runs = argc == 8 ? std::atoi(argv[7]) : 15;

    // The floor starts once velm-cmd has answered, so that it never reads
    // the file while velm-cmd's start-up may still be writing it.
    Driver driver(program, xdg);
    std::string const ours = call_ok(driver, line);
    Driver floor(floor_program, xdg);
    std::string const theirs = call_ok(floor, line);
    if (comparable(ours) != comparable(theirs)) {
        size_t at = 0;
        while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at])
            ++at;
        fail(label + ": the floor's answer differs from velm-cmd's at byte " + std::to_string(at) + ": velm-cmd \""
            + ours.substr(at > 80 ? at - 80 : 0, 160) + "\", floor \"" + theirs.substr(at > 80 ? at - 80 : 0, 160) + "\"");
    }
    std::vector<double> program_times, floor_times;
    auto timed = [&](Driver& which, std::vector<double>& times) {
        auto start = Clock::now();
        call_ok(which, line);
        times.push_back(ms_since(start));
    };
    for (int i = 0; i < runs; ++i) {
        timed(driver, program_times);
        timed(floor, floor_times);
    }
    // The floor first: it holds copies of velm-cmd's pipe ends.
    floor.finish();
    driver.finish();
    double const p = median(program_times), f = median(floor_times);
    std::printf("%s: velm-cmd median %.1f ms, floor median %.1f ms, velm-cmd / floor = %.2f (reply %.1f MB)\n", label.c_str(), p, f,
        p / f, static_cast<double>(ours.size()) / 1e6);
    return 0;
}
