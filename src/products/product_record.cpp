#include "products/product_record.h"

#include "db/connection.h"
#include "db/rows.h"
#include "products/catalogue_messages.h"

#include <algorithm>
#include <optional>

namespace {

constexpr char const* product_selection =
    "SELECT id, name, code, COALESCE(barcode, ''), sale_price, latest_cost, stock, unit_name, low_stock, status, emoji "
    "FROM products";

Result<ProductConversionUnit> conversion_unit_from_row(Statement const& row, int first)
{
    return ProductConversionUnit{TRY(row.text(first)), TRY(row.integer(first + 1)), TRY(row.integer(first + 2))};
}

struct ImageRow {
    int64_t product_id = 0;
    ProductImage image;
    bool is_cover = false;
};

// Columns from `first`: id, mime_type, is_cover; product_id before them when asked.
Result<ImageRow> image_from_row(Statement const& row, int first)
{
    ImageRow read;
    if (first > 0)
        read.product_id = TRY(row.integer(0));
    read.image.id = TRY(row.integer(first));
    read.image.mime_type = TRY(row.text(first + 1));
    read.is_cover = TRY(row.boolean(first + 2));
    return read;
}

void append_image(Product& product, ImageRow&& row)
{
    if (row.is_cover)
        product.cover_image = product.images.size();
    product.images.push_back(std::move(row.image));
}

}

namespace {

Result<void> read_product_columns(Statement const& row, Product& product)
{
    product.id = TRY(row.integer(0));
    product.name = TRY(row.text(1));
    product.code = TRY(row.text(2));
    product.barcode = TRY(row.text(3));
    product.sale_price = TRY(row.integer(4));
    product.latest_cost = TRY(row.integer(5));
    product.stock = TRY(row.integer(6));
    product.unit = TRY(row.text(7));
    product.low_stock = TRY(row.integer(8));
    product.status = TRY(row.text(9));
    product.emoji = TRY(row.text(10));
    return {};
}

}

Result<Product> product_from_row(Statement const& row)
{
    Product product;
    TRY(read_product_columns(row, product));
    return product;
}

Result<void> load_conversion_units(Connection const& conn, Product& product)
{
    Statement query = TRY(Statement::prepare(conn,
        "SELECT unit_name, conversion_factor, sale_price FROM product_conversion_units WHERE product_id = ?1 ORDER BY position"));
    TRY(query.bind(1, product.id));
    product.conversion_units = TRY(query_rows(query, [](Statement const& row) { return conversion_unit_from_row(row, 0); }));
    return {};
}

Result<void> load_product_images(Connection const& conn, Product& product)
{
    Statement query = TRY(Statement::prepare(conn,
        "SELECT id, mime_type, is_cover FROM product_images WHERE product_id = ?1 ORDER BY position, id"));
    TRY(query.bind(1, product.id));
    std::vector<ImageRow> rows = TRY(query_rows(query, [](Statement const& row) { return image_from_row(row, 0); }));
    product.images.clear();
    product.cover_image = 0;
    for (auto& row : rows)
        append_image(product, std::move(row));
    return {};
}

Result<Product> read_product(Connection const& conn, int64_t id)
{
    Statement query = TRY(Statement::prepare(conn, std::string(product_selection) + " WHERE id = ?1"));
    TRY(query.bind(1, id));
    if (!TRY(query.step()))
        return not_found(catalogue_messages::product_not_found);
    Product product = TRY(product_from_row(query));
    TRY(load_product_images(conn, product));
    TRY(load_conversion_units(conn, product));
    return product;
}

Result<Product> load_product(std::filesystem::path const& database_path, int64_t id)
{
    Connection conn = TRY(open_connection(database_path));
    return read_product(conn, id);
}
