/*
 * Fills a database with a fixed set of demo units and products. seed_demo_data walks the two
 * constant tables in order, inserts each row through its helper, and hands each new product's id
 * and stock to insert_opening_movement. It stops at the first error and opens no transaction of
 * its own, so a caller that wants all or nothing has to provide one. A second run on the same
 * database fails at the first unit, whose name is already taken.
 */
#include "db/seed.h"

#include "db/connection.h"
#include "db/stock_moves.h"

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

namespace {

// The name is the primary key that products refer to, and normalized_name must be unique as well.
struct SeedUnit {
    std::string_view name;
    std::string_view normalized_name;  // normalize_name(name), fixed here so the seed never depends on ICU data
};

// A product's unit_name must match one of these names byte for byte, or its foreign key has
// nothing to point to.
constexpr SeedUnit seed_units[] = {
    {"Đơn vị", "don vi"}, {"Gói", "goi"}, {"Lon", "lon"}, {"Chai", "chai"},
    {"Hộp", "hop"}, {"Túi", "tui"}, {"Bịch", "bich"},
};

// Empty barcode or conversion unit and factor 0 stand for NULL: the
// statement turns them into NULL.
struct SeedProduct {
    // The rows below are filled by position, and neighbouring fields share a type, so two swapped
    // values would still compile.
    std::string_view name, code, barcode, unit_name;
    int64_t sale_price, latest_cost, stock, low_stock;
    // The table accepts only 'active' or 'inactive' as status.
    std::string_view status, conversion_unit;
    // Base units in one conversion unit, such as 24 packets to a "Thùng". It is set together with
    // conversion_unit or not at all, as the table's CHECK demands.
    int64_t conversion_factor;
    std::string_view emoji;
};

// The rows cover different states: 120 in stock against a low mark of 12, 6 against 12, none at
// all, and one inactive product. Codes, and barcodes where given, must differ from each other.
constexpr SeedProduct seed_products[] = {
    {"Mì ăn liền gói 200g", "MTHHG200-1", "8934567890123", "Gói", 4000, 3200, 120, 12, "active", "Thùng", 24, "🍜"},
    {"Nước ngọt có ga lon", "NNCCL-1", "8934567890456", "Lon", 10000, 8200, 6, 12, "active", "Thùng", 24, "🥤"},
    {"Bánh quy bơ", "BQBD-1", "", "Hộp", 68000, 59000, 0, 5, "active", "", 0, "🍪"},
    {"Dầu ăn chai 1 lít", "DAS1L-1", "8935039500018", "Chai", 45000, 39800, 18, 8, "inactive", "Thùng", 12, "🫗"},
    {"Sữa tươi có đường", "STVCD-1", "8934673576418", "Hộp", 12000, 9600, 28, 10, "active", "Lốc", 4, "🥛"},
    {"Cà phê hòa tan", "CPG7HT-1", "8935024121020", "Bịch", 65000, 54000, 14, 10, "active", "Thùng", 12, "☕"},
    {"Nước suối chai 500ml", "NSL500-1", "8935049501555", "Chai", 6000, 4200, 72, 24, "active", "Thùng", 24, "💧"},
    {"Bánh phủ ca cao hộp 12 cái", "BCH12-1", "8801117510003", "Hộp", 52000, 44500, 7, 8, "active", "Thùng", 8, "🍫"},
    {"Nước mắm chai 750ml", "NMNN750-1", "8936024901210", "Chai", 39000, 33200, 22, 6, "active", "Thùng", 12, "🧴"},
    {"Gạo thơm Jasmine 5kg", "GTJ5-1", "8938500132110", "Túi", 115000, 101000, 9, 5, "active", "", 0, "🌾"},
    {"Khăn giấy hộp", "KGPH-1", "8936017861019", "Hộp", 22000, 17500, 31, 8, "active", "Thùng", 24, "🧻"},
    {"Đường trắng tinh luyện", "DTLBH-1", "8934572106019", "Gói", 26000, 22300, 4, 10, "active", "Thùng", 20, "🧂"},
};

Result<void> insert_unit(sqlite3* conn, SeedUnit const& unit)
{
    Statement insert = TRY(Statement::prepare(conn, "INSERT INTO units(name, normalized_name) VALUES (?1, ?2)"));
    TRY(insert.bind_all(unit.name, unit.normalized_name));
    return insert.exec();
}

Result<void> insert_product(sqlite3* conn, SeedProduct const& product)
{
    Statement insert = TRY(Statement::prepare(conn,
        "INSERT INTO products(name, code, barcode, sale_price, latest_cost, stock, unit_name, low_stock, status, "
        "conversion_unit, conversion_factor, emoji) "
        "VALUES (?1, ?2, NULLIF(?3, ''), ?4, ?5, ?6, ?7, ?8, ?9, NULLIF(?10, ''), NULLIF(?11, 0), ?12)"));
    TRY(insert.bind_all(product.name, product.code, product.barcode, product.sale_price, product.latest_cost, product.stock,
        product.unit_name, product.low_stock, product.status, product.conversion_unit, product.conversion_factor, product.emoji));
    TRY(insert.exec());
    return {};
}

}

Result<void> seed_demo_data(sqlite3* conn)
{
    // Units first: every product names one of them.
    for (SeedUnit const& unit : seed_units)
        TRY(insert_unit(conn, unit));
    for (SeedProduct const& product : seed_products) {
        TRY(insert_product(conn, product));
        // Read straight after the product's INSERT: a later insert on this connection would
        // replace the value.
        int64_t id = sqlite3_last_insert_rowid(conn);
        // The product row already carries its stock from the INSERT; the movement gets the same
        // figure, and it comes second because movements refer to an existing product.
        TRY(insert_opening_movement(conn, id, product.stock, "Dữ liệu khởi tạo"));
    }
    return {};
}
