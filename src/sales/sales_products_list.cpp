#include "db/connection.h"
#include "products/product_covers.h"
#include "sales/sales_commands.h"

#include <algorithm>
#include <cstring>

namespace {

Result<void> read_sale_product_columns(Statement const& row, SaleProduct& product)
{
    product.id = TRY(row.integer(0));
    product.name = TRY(row.text(1));
    product.code = TRY(row.text(2));
    product.barcode = TRY(row.text(3));
    product.sale_price = TRY(row.integer(4));
    product.stock = TRY(row.integer(5));
    product.unit = TRY(row.text(6));
    product.emoji = TRY(row.text(7));
    return {};
}

unsigned char fold_ascii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// The names folded once into one buffer, so that sorting compares bytes
// that lie side by side instead of chasing each record's own string.
struct SortKey {
    size_t offset = 0;
    size_t length = 0;
    bool has_nul = false;
    int64_t id = 0;
    uint32_t row = 0;
};

// SQLite's NOCASE collation on folded bytes: compared up to the shorter
// length (a NUL byte ends the comparison as equal), then the shorter first.
int compare_nocase(std::string_view a, std::string_view b, bool any_nul)
{
    size_t n = std::min(a.size(), b.size());
    if (!any_nul) {
        if (int r = std::memcmp(a.data(), b.data(), n))
            return r;
    } else {
        for (size_t i = 0; i < n; ++i) {
            auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x != y || x == 0)
                return x - y;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// By name (NOCASE), then by id.
std::vector<SaleProduct> sorted_by_name(std::vector<SaleProduct>&& rows)
{
    std::string folded;
    std::vector<SortKey> keys(rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i) {
        std::string const& name = rows[i].name;
        keys[i] = {folded.size(), name.size(), name.find('\0') != std::string::npos, rows[i].id, i};
        for (char c : name)
            folded += static_cast<char>(fold_ascii(static_cast<unsigned char>(c)));
    }
    std::sort(keys.begin(), keys.end(), [&](SortKey const& a, SortKey const& b) {
        int by_name = compare_nocase(std::string_view(folded).substr(a.offset, a.length),
            std::string_view(folded).substr(b.offset, b.length), a.has_nul || b.has_nul);
        return by_name != 0 ? by_name < 0 : a.id < b.id;
    });
    std::vector<SaleProduct> sorted;
    sorted.reserve(rows.size());
    for (SortKey const& key : keys)
        sorted.push_back(std::move(rows[key.row]));
    return sorted;
}

}

// Every active product, stock 0 included, for the Sales page's search, by
// name (NOCASE, then id), each with its cover picture or none. The order is
// made here rather than by SQLite's sorter, which costs several times more
// for a catalogue of tens of thousands; the rows are read in id order (the
// table's own, no sort) so that the covers merge in one pass.
Result<std::vector<SaleProduct>> sales_products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.sale_price, p.stock, p.unit_name, p.emoji "
        "FROM products p WHERE p.status = 'active' ORDER BY p.id"));
    std::vector<SaleProduct> products;
    products.reserve(size_t(TRY(query_integer(conn.get(), "SELECT count(*) FROM products"))));
    while (TRY(query.step()))
        TRY(read_sale_product_columns(query, products.emplace_back()));
    TRY(attach_cover_ids(conn.get(), products));
    return sorted_by_name(std::move(products));
}
