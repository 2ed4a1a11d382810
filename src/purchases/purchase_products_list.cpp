#include "db/connection.h"
#include "db/rows.h"
#include "purchases/purchase_commands.h"

#include <algorithm>
#include <string>

namespace {

Result<PurchaseProduct> next_purchase_product_row(Statement const& row)
{
    PurchaseProduct product;
    product.id = TRY(row.integer(0));
    product.name = TRY(row.text(1));
    product.code = TRY(row.text(2));
    product.barcode = TRY(row.text(3));
    product.latest_cost = TRY(row.integer(4));
    product.stock = TRY(row.integer(5));
    product.unit = TRY(row.text(6));
    product.status = TRY(row.text(7));
    product.emoji = TRY(row.text(8));
    return product;
}

struct ProductPicture {
    int64_t product_id;
    int64_t id;
};

Result<ProductPicture> next_product_picture_row(Statement const& row)
{
    return ProductPicture{TRY(row.integer(0)), TRY(row.integer(1))};
}

// Each product's cover: the picture marked as cover (at most one, by its
// unique index), else the lowest position, then the lowest id. Two scans in
// product order, merged with the products (in id order), cost far less
// than a look-up per product.
Result<void> attach_covers(Connection const& conn, std::vector<PurchaseProduct>& products)
{
    char const* const passes[] = {
        "SELECT product_id, id FROM product_images ORDER BY product_id, position, id",  // first wins
        "SELECT product_id, id FROM product_images WHERE is_cover = 1 ORDER BY product_id",  // overrides
    };
    for (char const* sql : passes) {
        bool const marked = sql == passes[1];
        Statement query = TRY(Statement::prepare(conn.get(), sql));
        std::vector<ProductPicture> pictures = TRY(query_rows(query, next_product_picture_row));
        size_t at = 0;
        for (auto const& picture : pictures) {
            while (at < products.size() && products[at].id < picture.product_id)
                ++at;
            if (at == products.size())
                break;
            if (products[at].id == picture.product_id && (marked || !products[at].cover_image_id))
                products[at].cover_image_id = picture.id;
        }
    }
    return {};
}

// The sort key of SQLite's NOCASE: the 26 ASCII capitals folded, every
// other byte as it is; keys then compare byte by byte, a prefix first.
std::string nocase_key(std::string const& text)
{
    std::string key = text;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return key;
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
    std::vector<PurchaseProduct> products = TRY(query_rows(query, next_purchase_product_row));
    TRY(attach_covers(conn, products));

    struct SortKey {
        bool stopped;
        std::string name;
        int64_t id;
        size_t row;
        bool operator<(SortKey const& other) const
        {
            if (stopped != other.stopped)
                return other.stopped;
            if (int order = name.compare(other.name))  // std::string compares as unsigned bytes
                return order < 0;
            return id < other.id;
        }
    };
    std::vector<SortKey> keys;
    keys.reserve(products.size());
    for (size_t row = 0; row < products.size(); ++row)
        keys.push_back({products[row].status != "active", nocase_key(products[row].name), products[row].id, row});
    std::sort(keys.begin(), keys.end());
    std::vector<PurchaseProduct> sorted;
    sorted.reserve(products.size());
    for (auto const& key : keys)
        sorted.push_back(std::move(products[key.row]));
    return sorted;
}
