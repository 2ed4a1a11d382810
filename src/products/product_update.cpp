// Saves the form of an existing product: fields, conversion units, which
// pictures stay and in which order, new pictures and the cover. The code
// and the stock never change here. New files are written before the
// transaction; after COMMIT:
//   (1) the product's pictures are the kept ones (positions 0.. in the order
//       sent) followed by the new ones, exactly one of them the cover;
//   (2) the files of dropped pictures are removed only now, so a failed
//       update never loses a picture, and a failed one leaves no new file.
#include "db/connection.h"
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "products/product_fields.h"
#include "products/product_images.h"
#include "products/product_record.h"

#include <initializer_list>
#include <set>

namespace {

Result<bool> product_exists(Connection const& conn, int64_t id)
{
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT EXISTS(SELECT 1 FROM products WHERE id = ?1)"));
    TRY(query.bind(1, id));
    TRY(query.step());
    return query.boolean(0);
}

Result<void> update_product_row(Connection const& conn, int64_t id, ProductFields const& fields)
{
    Statement update = TRY(Statement::prepare(conn.get(),
        "UPDATE products SET name = ?1, barcode = ?2, sale_price = ?3, latest_cost = ?4, unit_name = ?5, "
        "low_stock = ?6, status = ?7, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?8"));
    TRY(update.bind_all(fields.name, fields.barcode, fields.sale_price, fields.latest_cost, fields.unit, fields.low_stock,
        fields.status, id));
    return update.exec();
}

Result<void> exec_with_ids(Connection const& conn, std::string_view sql, std::initializer_list<int64_t> ids)
{
    Statement statement = TRY(Statement::prepare(conn.get(), sql));
    int index = 1;
    for (int64_t id : ids)
        TRY(statement.bind(index++, id));
    return statement.exec();
}

// Any kept id that is not one of this product's pictures (another
// product's, a missing one, one below 1) refuses the whole update.
Result<void> ensure_kept_images_belong(std::vector<StoredProductImage> const& stored, std::vector<int64_t> const& kept_ids)
{
    std::set<int64_t> own;
    for (auto const& image : stored)
        own.insert(image.id);
    for (int64_t kept_id : kept_ids) {
        if (!own.contains(kept_id))
            return validation(catalogue_messages::retained_image_foreign);
    }
    return {};
}

// Rewrites the picture rows inside the caller's transaction.
Result<void> rewrite_image_rows(Connection const& conn, UpdateProductInput const& input,
    std::vector<StoredProductImage> const& stored, std::vector<SavedProductImage> const& saved, std::set<int64_t> const& kept)
{
    int64_t const id = input.id;
    // Every mark goes first: the index admits no second cover, even briefly.
    TRY(exec_with_ids(conn, "UPDATE product_images SET is_cover = 0 WHERE product_id = ?1", {id}));
    std::vector<int64_t> ordered_ids;
    {
        Statement position = TRY(Statement::prepare(conn.get(),
            "UPDATE product_images SET position = ?1 WHERE id = ?2 AND product_id = ?3"));
        for (size_t j = 0; j < input.retained_image_ids.size(); ++j) {
            position.reset();
            TRY(position.bind_all(static_cast<int64_t>(j), input.retained_image_ids[j], id));
            TRY(position.exec());
            ordered_ids.push_back(input.retained_image_ids[j]);
        }
    }
    if (!saved.empty()) {
        Statement insert = TRY(Statement::prepare(conn.get(),
            "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) "
            "VALUES (?1, ?2, ?3, ?4, ?5, 0)"));
        for (size_t k = 0; k < saved.size(); ++k) {
            insert.reset();
            TRY(insert.bind_all(id, saved[k].storage_name, saved[k].original_name, saved[k].mime_type,
                static_cast<int64_t>(input.retained_image_ids.size() + k)));
            TRY(insert.exec());
            ordered_ids.push_back(conn.last_insert_rowid());
        }
    }
    if (input.cover_image_index < ordered_ids.size())
        TRY(exec_with_ids(conn, "UPDATE product_images SET is_cover = 1 WHERE id = ?1 AND product_id = ?2",
            {ordered_ids[input.cover_image_index], id}));

    {
        Statement remove = TRY(Statement::prepare(conn.get(), "DELETE FROM product_images WHERE id = ?1 AND product_id = ?2"));
        for (auto const& image : stored) {
            if (kept.contains(image.id))
                continue;
            remove.reset();
            TRY(remove.bind_all(image.id, id));
            TRY(remove.exec());
        }
    }
    return {};
}

}

Result<Product> product_update(Database const& db, UpdateProductInput const& input)
{
    if (input.id < 1)
        return validation(catalogue_messages::product_id_invalid);
    ProductFields fields = TRY(check_product_fields(input.product, FieldsMode::Update));
    std::set<int64_t> kept(input.retained_image_ids.begin(), input.retained_image_ids.end());
    if (kept.size() < input.retained_image_ids.size())
        return validation(catalogue_messages::retained_images_invalid);
    size_t total = input.retained_image_ids.size() + input.new_images.size();
    if (total > limits::images_per_product)
        return validation(too_many_images_message());
    if (total >= 1 && input.cover_image_index >= total)
        return validation(catalogue_messages::cover_image_invalid);
    TRY(check_image_uploads(input.new_images));
    TRY(check_update_guard(db));

    std::vector<SavedProductImage> saved = TRY(store_product_images(db.product_images_dir, input.new_images));
    // Declared before the connection, so the new files go only after the
    // rollback and the close.
    SavedImageFilesGuard remove_written(db.product_images_dir, saved);

    Product updated;
    std::vector<std::string> dropped;
    {
        Connection conn = TRY(open_connection(db.database_path));
        WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
        if (!TRY(product_exists(conn, input.id)))
            return not_found(catalogue_messages::product_not_found);
        TRY(ensure_unit_exists(conn, fields.unit));
        TRY(ensure_barcode_free(conn, fields.barcode, input.id));
        std::vector<StoredProductImage> stored = TRY(load_stored_images(conn, input.id));
        TRY(ensure_kept_images_belong(stored, input.retained_image_ids));
        TRY(update_product_row(conn, input.id, fields));
        TRY(exec_with_ids(conn, "DELETE FROM product_conversion_units WHERE product_id = ?1", {input.id}));
        TRY(insert_conversion_units(conn, input.id, fields.conversion_units));
        TRY(rewrite_image_rows(conn, input, stored, saved, kept));
        dropped = exclude_listed_images(stored, kept);
        updated = TRY(read_product(conn, input.id));
        TRY(tx.commit());
    }
    remove_written.disarm();  // the committed rows now own the new files
    remove_image_files(db.product_images_dir, dropped);
    return updated;
}
