#include "contract/json_buffer.h"
#include "db/connection.h"
#include "products/catalogue_commands.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each product's object in three parts, written as the rows come: its head
// up to "conversionUnits", its units and its pictures (each list read in one
// pass over its table in product order), then the tail from "emoji" on.
struct ProductParts {
    int64_t id = 0;
    size_t head_end = 0, tail_end = 0;  // in the heads buffer: the head, then the tail
    size_t units_begin = 0, units_end = 0;
    size_t images_begin = 0, images_end = 0;
    size_t image_count = 0;
    size_t cover_image = 0;  // index among its pictures; 0 when none is marked
};

// The index of the product with this id in the list (newest first). The
// bulk queries run by ascending product id, so the product of the row
// before, or the one just ahead of it, is tried first.
std::optional<size_t> index_of_product(std::vector<ProductParts> const& products, int64_t id, size_t& hint)
{
    if (hint < products.size() && products[hint].id == id)
        return hint;
    if (hint > 0 && hint <= products.size() && products[hint - 1].id == id)
        return --hint;
    auto found = std::lower_bound(products.begin(), products.end(), id,
                                  [](ProductParts const& product, int64_t wanted) { return product.id > wanted; });
    if (found == products.end() || found->id != id)
        return std::nullopt;
    hint = size_t(found - products.begin());
    return hint;
}

// A product's list member, after the one before it when there is one.
void begin_member(JsonBuffer& out, size_t& begin, size_t& end)
{
    if (begin == end)
        begin = out.size();
    else
        out.put(",");
}

}

// The whole catalogue, newest first; the page pages it locally. Three bulk
// queries, not two per product: the product rows, their conversion units
// and their pictures.
Result<JsonList<Product>> products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    JsonBuffer heads, units, images;
    std::vector<ProductParts> products;
    {
        Statement query = TRY(Statement::prepare(conn.get(),
            "SELECT id, name, code, COALESCE(barcode, ''), sale_price, latest_cost, stock, unit_name, low_stock, status, emoji "
            "FROM products ORDER BY id DESC"));
        RowReader column(query);
        while (TRY(query.step())) {
            ProductParts& product = products.emplace_back();
            product.id = column.integer(0);
            heads.put("{\"id\":");
            heads.put_integer(product.id);
            heads.put(",\"name\":");
            heads.put_text(column.text(1));
            heads.put(",\"code\":");
            heads.put_text(column.text(2));
            heads.put(",\"barcode\":");
            heads.put_text(column.text(3));
            heads.put(",\"salePrice\":");
            heads.put_integer(column.integer(4));
            heads.put(",\"latestCost\":");
            heads.put_integer(column.integer(5));
            heads.put(",\"stock\":");
            heads.put_integer(column.integer(6));
            heads.put(",\"unit\":");
            heads.put_text(column.text(7));
            heads.put(",\"lowStock\":");
            heads.put_integer(column.integer(8));
            heads.put(",\"status\":");
            heads.put_text(column.text(9));
            heads.put(",\"conversionUnits\":[");
            product.head_end = heads.size();
            heads.put(",\"emoji\":");
            heads.put_text(column.text(10));
            heads.put("}");
            product.tail_end = heads.size();
            TRY(column.end_row());
        }
    }
    if (products.empty())
        return JsonList<Product>{{"[]"}};
    {
        Statement query = TRY(Statement::prepare(conn.get(),
            "SELECT product_id, unit_name, conversion_factor, sale_price FROM product_conversion_units "
            "ORDER BY product_id, position"));
        RowReader column(query);
        size_t hint = products.size();
        while (TRY(query.step())) {
            int64_t const product_id = column.integer(0);
            TRY(column.end_row());
            auto at = index_of_product(products, product_id, hint);
            if (!at)
                continue;
            ProductParts& product = products[*at];
            begin_member(units, product.units_begin, product.units_end);
            units.put("{\"unit\":");
            units.put_text(column.text(1));
            units.put(",\"factor\":");
            units.put_integer(column.integer(2));
            units.put(",\"salePrice\":");
            units.put_integer(column.integer(3));
            units.put("}");
            product.units_end = units.size();
            TRY(column.end_row());
        }
    }
    {
        Statement query = TRY(Statement::prepare(conn.get(),
            "SELECT product_id, id, mime_type, is_cover FROM product_images ORDER BY product_id, position, id"));
        RowReader column(query);
        size_t hint = products.size();
        while (TRY(query.step())) {
            int64_t const product_id = column.integer(0);
            TRY(column.end_row());
            auto at = index_of_product(products, product_id, hint);
            if (!at)
                continue;
            ProductParts& product = products[*at];
            begin_member(images, product.images_begin, product.images_end);
            images.put("{\"id\":");
            images.put_integer(column.integer(1));
            images.put(",\"mimeType\":");
            images.put_text(column.text(2));
            images.put("}");
            if (column.integer(3) != 0)
                product.cover_image = product.image_count;
            ++product.image_count;
            product.images_end = images.size();
            TRY(column.end_row());
        }
    }

    std::string out;
    out.reserve(heads.size() + units.size() + images.size() + products.size() * 48 + 2);
    out += '[';
    size_t head_begin = 0;
    char cover[48];
    for (ProductParts const& product : products) {
        out.append(heads.view(head_begin, product.head_end));
        out.append(units.view(product.units_begin, product.units_end));
        out.append("],\"images\":[");
        out.append(images.view(product.images_begin, product.images_end));
        char* end = std::to_chars(std::copy_n("],\"coverImage\":", 15, cover), cover + sizeof cover, product.cover_image).ptr;
        out.append(cover, size_t(end - cover));
        out.append(heads.view(product.head_end, product.tail_end));
        out += ',';
        head_begin = product.tail_end;
    }
    out.back() = ']';  // in place of the last comma
    return JsonList<Product>{{std::move(out)}};
}
