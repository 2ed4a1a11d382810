#include "db/connection.h"
#include "products/product_covers.h"
#include "purchases/purchase_commands.h"

#include <algorithm>
#include <string>

namespace {

Result<void> read_purchase_product_columns(Statement const& row, PurchaseProduct& product)
{
    product.id = TRY(row.integer(0));
    product.name = TRY(row.text(1));
    product.code = TRY(row.text(2));
    product.barcode = TRY(row.text(3));
    product.latest_cost = TRY(row.integer(4));
    product.stock = TRY(row.integer(5));
    product.unit = TRY(row.text(6));
    product.status = TRY(row.text(7));
    product.emoji = TRY(row.text(8));
    return {};
}

// The sort key of SQLite's NOCASE: the 26 ASCII capitals folded, every
// other byte as it is; keys then compare byte by byte, a prefix first. The
// keys lie side by side in one buffer rather than one string per product.
struct SortKey {
    bool stopped;
    uint32_t offset;
    uint32_t length;
    int64_t id;
    uint32_t row;
};

void append_nocase_key(std::string& keys, std::string const& text)
{
    size_t const start = keys.size();
    keys += text;
    for (size_t i = start; i < keys.size(); ++i)
        if (keys[i] >= 'A' && keys[i] <= 'Z')
            keys[i] = static_cast<char>(keys[i] + 32);
}

}

// Every product, stopped ones too (goods may still arrive for them), in the
// order "CASE status WHEN 'active' THEN 0 ELSE 1 END, name COLLATE NOCASE,
// id": active first, then by name with ASCII letters folded, then by id.
// The rows are sorted here rather than by SQLite's sorter, several times
// slower at 50,000 products.
Result<std::vector<PurchaseProduct>> purchase_products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.latest_cost, p.stock, p.unit_name, p.status, p.emoji "
        "FROM products p ORDER BY p.id"));
    std::vector<PurchaseProduct> products;
    products.reserve(size_t(TRY(query_integer(conn.get(), "SELECT count(*) FROM products"))));
    while (TRY(query.step()))
        TRY(read_purchase_product_columns(query, products.emplace_back()));
    TRY(attach_cover_ids(conn.get(), products));

    std::string names;
    std::vector<SortKey> keys;
    keys.reserve(products.size());
    for (uint32_t row = 0; row < products.size(); ++row) {
        PurchaseProduct const& product = products[row];
        keys.push_back({product.status != "active", uint32_t(names.size()), uint32_t(product.name.size()), product.id, row});
        append_nocase_key(names, product.name);
    }
    std::string_view const all(names);
    std::sort(keys.begin(), keys.end(), [all](SortKey const& a, SortKey const& b) {
        if (a.stopped != b.stopped)
            return b.stopped;
        // string_view compares as unsigned bytes, a prefix first
        if (int order = all.substr(a.offset, a.length).compare(all.substr(b.offset, b.length)))
            return order < 0;
        return a.id < b.id;
    });
    std::vector<PurchaseProduct> sorted;
    sorted.reserve(products.size());
    for (auto const& key : keys)
        sorted.push_back(std::move(products[key.row]));
    return sorted;
}
