// Benchmark of the catalogue commands through the headless driver: fills a
// data folder with a synthetic catalogue, then times calls of velm-cmd over
// its pipes (a reply line counts as done when its line feed arrives).
//
//   products_bench <path to velm-cmd> [<path to products_list_floor>]
//     with the floor: products_list side by side with the C floor program,
//     answers compared byte for byte, and the ratio of the medians
//   products_bench fill <XDG_DATA_HOME> <n>   (a filled folder, to profile by hand)
//
// Prints one line per figure. Not a test: figures depend on the machine.
#include "db/connection.h"
#include "db/database.h"
#include "products/product_images.h"

#include "bench_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::Driver;
using bench::fail;
using bench::ms_since;
using bench::time_calls;
using bench::bytes_json;
using bench::Timing;
using bench::must;

// Only the first three bytes are those of a JPEG; the rest is noise from a fixed seed, so the
// content repeats from run to run but is no picture that could be shown. `size` must be at least
// 3, because those bytes are written without a check.
std::vector<uint8_t> jpeg_content(size_t size)
{
    std::vector<uint8_t> bytes(size);
    std::mt19937 random(42);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    bytes[0] = 0xFF, bytes[1] = 0xD8, bytes[2] = 0xFF;
    return bytes;
}

// n products in the seed unit "Chai", each with two conversion units and one
// picture row; the newest product's picture also gets a real 5 MiB file.
// Answers that picture's id.
int64_t fill_catalogue(Database const& db, int n)
{
    Connection conn = must(open_connection(db.database_path), "open");
    // One transaction spans all the rows, since SQLite would otherwise commit after each insert.
    // When a `must` fails before the commit, the process exits and none of the rows are kept.
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()), "begin");
    // The three statements are prepared once and then reset and bound again for each product, so
    // the SQL is not parsed n times.
    Statement product = must(Statement::prepare(conn.get(),
        "INSERT INTO products(name, code, barcode, sale_price, latest_cost, stock, unit_name, low_stock) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'Chai', 5)"), "prepare");
    Statement unit = must(Statement::prepare(conn.get(),
        "INSERT INTO product_conversion_units(product_id, position, unit_name, conversion_factor, sale_price) "
        "VALUES (?1, ?2, ?3, ?4, ?5)"), "prepare");
    Statement image = must(Statement::prepare(conn.get(),
        "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) "
        "VALUES (?1, ?2, 'anh.jpg', 'image/jpeg', 0, 1)"), "prepare");
    std::string last_storage_name;
    for (int i = 1; i <= n; ++i) {
        product.reset();
        std::string const name = "Sản phẩm thử nghiệm số " + std::to_string(i);
        std::string const code = "SPTN-" + std::to_string(i);
        // Adding i to a fixed twelve-digit base keeps the barcodes distinct and equally long: i =
        // 1 gives 89100000000001.
        std::string const barcode = "89" + std::to_string(100000000000LL + i);
        // Prices repeat every 500 products and stock every 1000. For i = 1 the sale price is 2000,
        // the cost 1600 and the stock 1; for i = 500 the remainder is 0, so the price is back at
        // 1000.
        must(product.bind_all(name, code, barcode, int64_t{1000} * (i % 500 + 1), int64_t{800} * (i % 500 + 1), i % 1000),
            "bind");
        must(product.exec(), "insert product");
        // Must be read before the unit and picture inserts below, as each of them changes the
        // connection's last row id.
        int64_t id = conn.last_insert_rowid();
        for (int64_t position = 0; position < 2; ++position) {
            unit.reset();
            // For i = 1, with a sale price of 2000, the unit of 6 costs 12000 and the unit of 24
            // costs 24000.
            must(unit.bind_all(id, position, position == 0 ? "Lốc" : "Thùng", position == 0 ? 6 : 24,
                int64_t{6000} * (position + 1) * (i % 500 + 1)), "bind");
            must(unit.exec(), "insert unit");
        }
        // Declared outside the loop so that the last product's name survives it: the file written
        // at the end must carry the name stored in that product's row.
        last_storage_name = new_storage_name("jpg");
        image.reset();
        must(image.bind_all(id, last_storage_name), "bind");
        must(image.exec(), "insert image");
    }
    // The last insert of the loop was a picture row, so this is the newest picture's id and not a
    // product's.
    int64_t image_id = conn.last_insert_rowid();
    must(tx.commit(), "commit");

    std::vector<uint8_t> bytes = jpeg_content(limits::image_file_max_bytes);
    // The stream creates no folders, so the pictures folder must exist by now. It closes on
    // return, so the file is written out before main starts a driver on this folder.
    std::ofstream out(db.product_images_dir / last_storage_name, std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return image_id;
}

// The picture is turned into JSON text once and that text is copied into four entries. The result
// holds no line feed, because the driver reads one request per line and `call` adds the ending
// itself.
std::string create_line(std::vector<uint8_t> const& picture)
{
    std::string pictures;
    std::string bytes = bytes_json(picture);
    for (int i = 0; i < 4; ++i) {
        if (i)
            pictures += ',';
        pictures += R"({"originalName":"anh-)" + std::to_string(i) + R"(.jpg","mimeType":"image/jpeg","bytes":)" + bytes + "}";
    }
    return R"(product_create {"input":{"product":{"name":"Bánh quy bơ hộp thiếc 500g","barcode":"","salePrice":85000,)"
           R"("latestCost":70000,"stock":10,"unit":"Hộp","lowStock":2,"status":"active","conversionUnits":[{"unit":"Thùng",)"
           R"("factor":12,"salePrice":1000000}]},"images":[)" + pictures + R"(],"coverImageIndex":0}})";
}

std::string make_folder(std::string const& root, std::string const& name)
{
    std::string path = root + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "fill") {
        // products_bench fill <XDG_DATA_HOME> <n>: a filled folder to profile by hand.
        Database db = must(init_database(std::filesystem::path(argv[2]) / "com.orvan.velm"), "init");
        std::printf("picture id %lld\n", static_cast<long long>(fill_catalogue(db, std::atoi(argv[3]))));
        return 0;
    }
    if (argc != 2 && argc != 3)
        fail("usage: products_bench <velm-cmd> [<products_list_floor>] | products_bench fill <XDG_DATA_HOME> <n>");
    std::string const program = argv[1];
    std::string const floor_program = argc == 3 ? argv[2] : "";
    // Has to come before the first Driver: it also makes the process ignore SIGPIPE, without which
    // writing to a driver that died would end the benchmark with no message.
    std::string const root = bench::start_run_folder();

    // Set in the 5,000 round and divided by in the 50,000 round, so the smaller size must stay
    // first in the list.
    double list_5k = 0;
    for (int n : {5'000, 50'000}) {
        std::string xdg = make_folder(root, "list-" + std::to_string(n));
        Database db = must(init_database(std::filesystem::path(xdg) / "com.orvan.velm"), "init");
        auto fill_start = Clock::now();
        int64_t image_id = fill_catalogue(db, n);
        std::printf("fill %d products: %.0f ms\n", n, ms_since(fill_start));

        Driver driver(program, xdg);
        // With a floor program only the median, best and reply size are filled in below; `p99`
        // stays 0 and is not printed.
        Timing list;
        if (floor_program.empty()) {
            list = time_calls(driver, "products_list {}", 10);
        } else {
            // Side by side, alternating, so both see the same machine.
            Driver floor(floor_program, xdg);
            // Whole replies are compared, so a single differing byte stops the run. Two equal
            // error replies would pass here, but `time_calls` then stops at any reply that does
            // not start with "ok ".
            if (driver.call("products_list {}") != floor.call("products_list {}"))
                fail("the floor's products_list answer differs from velm-cmd's");
            std::vector<double> ours, theirs;
            for (int i = 0; i < 15; ++i) {
                // One run still means two calls, an untimed one and then the timed one, and the
                // median of a single time is that time.
                Timing one = time_calls(driver, "products_list {}", 1);
                ours.push_back(one.median);
                list.reply_bytes = one.reply_bytes;
                theirs.push_back(time_calls(floor, "products_list {}", 1).median);
            }
            // The floor must end before the driver. It was forked later and so holds a copy of the
            // write end of the driver's input; while it lives, closing our end would not give
            // velm-cmd its end of input, and `driver.finish()` would wait on.
            floor.finish();
            std::sort(ours.begin(), ours.end());
            std::sort(theirs.begin(), theirs.end());
            // Index 7 of the 15 sorted times is the exact middle, with seven on either side.
            list.median = ours[ours.size() / 2];
            list.best = ours.front();
            std::printf("products_list floor (C on SQLite) at %d products: median %.1f ms; velm-cmd / floor = %.2f\n", n,
                theirs[theirs.size() / 2], list.median / theirs[theirs.size() / 2]);
        }
        std::printf("products_list at %d products: median %.1f ms, best %.1f ms (reply %.1f MB)\n", n, list.median,
            list.best, static_cast<double>(list.reply_bytes) / 1e6);
        if (n == 5'000) {
            list_5k = list.median;
            // `image_id` belongs to the newest product, the only one whose picture has a file on
            // disk.
            Timing image = time_calls(driver, "product_image_read {\"imageId\":" + std::to_string(image_id) + "}", 10);
            std::printf("product_image_read of 5 MiB: median %.1f ms, best %.1f ms (reply %.1f MB)\n", image.median,
                image.best, static_cast<double>(image.reply_bytes) / 1e6);
        } else {
            // A factor near 10 means time grows in step with the number of products: 20 ms and
            // then 220 ms prints x11.0.
            std::printf("products_list growth from 5,000 to 50,000: x%.1f for x10 the products\n", list.median / list_5k);
        }
        driver.finish();
    }

    {
        std::string xdg = make_folder(root, "create");
        Database db = must(init_database(std::filesystem::path(xdg) / "com.orvan.velm"), "init");
        fill_catalogue(db, 5'000);
        // Built before the driver starts, so that making this large request does not count in the
        // time from process start to exit.
        std::string line = create_line(jpeg_content(limits::image_upload_max_bytes));
        Driver driver(program, xdg);
        auto start = Clock::now();
        // Called once and without a warm-up, since each call would add another product and the
        // peak memory should reflect a single request. The reply is checked only after the time is
        // taken.
        std::string reply = driver.call(line);
        double call_ms = ms_since(start);
        if (!reply.starts_with("ok "))
            fail("product_create: " + reply.substr(0, 300));
        auto [total_ms, peak_mib] = driver.finish();
        std::printf("product_create with four 5 MiB pictures (request %.1f MB): call %.0f ms, process start to exit %.0f ms, "
                    "peak memory %.0f MiB\n",
            static_cast<double>(line.size()) / 1e6, call_ms, total_ms, peak_mib);
    }

    // Every driver has been waited for by now, so no process is still using the folders.
    std::filesystem::remove_all(root);
    return 0;
}
