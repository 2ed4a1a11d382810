/*
 * Builds a Product on one connection: its own row first, since the other two queries use
 * product.id, then its pictures and conversion units. Picture rows carry the cover as a flag,
 * which becomes an index into product.images. A failed step returns its error, so read_product
 * never answers with a half-filled record.
 */
#include "products/product_record.h"

#include "contract/record_rows.h"
#include "db/connection.h"
#include "db/rows.h"
#include "products/catalogue_messages.h"

#include <algorithm>
#include <optional>

namespace {

struct ImageRow {
    ProductImage image;
    bool is_cover = false;
};

// A picture's record, then whether it is the cover.
Result<ImageRow> image_from_row(Statement const& row)
{
    ImageRow read;
    read.image = TRY(record_from_columns<ProductImage>(row, 0));
    // Column 2 is is_cover in product_selects::images, after id and mime_type; a column added to
    // that SELECT shifts it.
    read.is_cover = TRY(row.boolean(2));
    return read;
}

void append_image(Product& product, ImageRow&& row)
{
    // The size before push_back is the index this picture will get: for the third one it is 2.
    if (row.is_cover)
        product.cover_image = product.images.size();
    product.images.push_back(std::move(row.image));
}

}

Result<void> load_conversion_units(Connection const& conn, Product& product)
{
    product.conversion_units = TRY(records_by_id<ProductConversionUnit>(conn.get(), product_selects::conversion_units, product.id));
    return {};
}

Result<void> load_product_images(Connection const& conn, Product& product)
{
    Statement query = TRY(Statement::prepare(conn.get(), product_selects::images));
    TRY(query.bind(1, product.id));
    std::vector<ImageRow> rows = TRY(query_rows(query, image_from_row));
    // Cleared only after all rows were read, so a failed query leaves the product's pictures as
    // they were. With no marked row the cover stays 0, also when there are no pictures.
    product.images.clear();
    product.cover_image = 0;
    for (auto& row : rows)
        append_image(product, std::move(row));
    return {};
}

Result<Product> read_product(Connection const& conn, int64_t id)
{
    auto product = TRY(record_by_id<Product>(conn.get(), product_selects::product_by_id, id));
    if (!product)
        return not_found(catalogue_messages::product_not_found);
    TRY(load_product_images(conn, *product));
    TRY(load_conversion_units(conn, *product));
    return std::move(*product);
}

Result<Product> load_product(std::filesystem::path const& database_path, int64_t id)
{
    Connection conn = TRY(open_connection(database_path));
    return read_product(conn, id);
}
