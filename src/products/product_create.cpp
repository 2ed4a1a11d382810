// Adds one product with its conversion units, pictures and opening stock.
// Picture files are written first, outside the transaction; the rows follow
// in one write transaction. After COMMIT:
//   (1) the product has exactly one 'initial' movement, 0 -> its stock, so
//       its stock equals the sum of its movements;
//   (2) every picture row names a file that is on the disk, and a call that
//       failed left neither rows nor files.
#include "db/connection.h"
#include "db/stock_moves.h"
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "products/product_fields.h"
#include "products/product_images.h"
#include "products/product_record.h"

namespace {

Result<int64_t> insert_product_row(Connection const& conn, ProductFields const& fields, std::string_view code)
{
    Statement insert = TRY(Statement::prepare(conn.get(),
        "INSERT INTO products(name, code, barcode, sale_price, latest_cost, stock, unit_name, low_stock, status) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
    TRY(insert.bind_all(fields.name, code, fields.barcode, fields.sale_price, fields.latest_cost, fields.stock, fields.unit,
        fields.low_stock, fields.status));
    TRY(insert.exec());
    return conn.last_insert_rowid();
}

}

Result<Product> product_create(Database const& db, CreateProductInput const& input)
{
    ProductFields fields = TRY(check_product_fields(input.product, FieldsMode::Create));
    if (input.images.size() > limits::images_per_product)
        return validation(too_many_images_message());
    if (!input.images.empty() && input.cover_image_index >= input.images.size())
        return validation(catalogue_messages::cover_image_invalid);
    TRY(check_image_uploads(input.images));
    TRY(check_update_guard(db));

    std::vector<SavedProductImage> saved = TRY(store_product_images(db.product_images_dir, input.images));
    // Declared before the connection, so the files go only after the
    // rollback and the close.
    SavedImageFilesGuard remove_written(db.product_images_dir, saved);

    Connection conn = TRY(open_connection(db.database_path));
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    TRY(ensure_unit_exists(conn, fields.unit));
    TRY(ensure_barcode_free(conn, fields.barcode, std::nullopt));
    std::string code = TRY(generate_product_code(conn, fields.name));
    int64_t id = TRY(insert_product_row(conn, fields, code));
    TRY(insert_conversion_units(conn, id, fields.conversion_units));
    TRY(insert_opening_movement(conn.get(), id, fields.stock, "Tồn kho ban đầu"));
    TRY(insert_product_image_rows(conn, id, saved, input.cover_image_index));
    Product created = TRY(read_product(conn, id));
    TRY(tx.commit());
    remove_written.disarm();  // the committed rows now own the files
    return created;
}
