#include "db/connection.h"
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "products/product_images.h"

// One picture's bytes. The stored name is checked before it touches the
// folder, and the read is capped at the size limit.
Result<ProductImageData> product_image_read(Database const& db, ImageIdArg const& image_id_arg)
{
    int64_t const image_id = image_id_arg.value;
    if (image_id < 1)
        return validation(catalogue_messages::image_id_invalid);

    ProductImageData data;
    std::string storage_name;
    {
        Connection conn = TRY(open_connection(db.database_path));
        Statement query = TRY(Statement::prepare(conn.get(), "SELECT storage_name, mime_type FROM product_images WHERE id = ?1"));
        TRY(query.bind(1, image_id));
        if (!TRY(query.step()))
            return not_found(catalogue_messages::image_not_found);
        storage_name = TRY(query.text(0));
        data.mime_type = TRY(query.text(1));
    }  // the connection is closed before the file is read
    data.bytes = TRY(read_image_file(db.product_images_dir, storage_name));
    return data;
}
