/* The floor of sales_products_list: the program's statements on a fresh
 * connection and the same JSON byte for byte, in plain C on SQLite. */
#include "floor.h"

static ProductRows rows; /* kept from call to call */

static void answer(sqlite3 *db, char const *line, Buffer *reply)
{
    (void)line;
    /* The rows are static, so the sizes left by the last call must go back to zero, or its
       products would appear again in this answer. */
    rows.objects.size = rows.keys.size = rows.count = 0;
    /* The count is not used; the statement is run because the floor repeats the program's
       statements. */
    sqlite3_stmt *q = prepare(db, "SELECT count(*) FROM products");
    sqlite3_step(q);
    sqlite3_finalize(q);
    q = prepare(db, "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.sale_price, p.stock, p.unit_name, p.emoji "
                    "FROM products p WHERE p.status = 'active' ORDER BY p.id");
    Buffer *out = &rows.objects;
    while (sqlite3_step(q) == SQLITE_ROW) {
        int64_t const id = sqlite3_column_int64(q, 0);
        /* The pointer is valid until the next step of q, so the name must be used within this
           pass. The text is fetched before its length, which makes the length that of the UTF-8
           form. */
        unsigned char const *name = sqlite3_column_text(q, 1);
        int const name_length = sqlite3_column_bytes(q, 1);
        add_product_row(&rows, id, 0, name, name_length);
        PUT(out, "{\"id\":");
        put_int(out, id);
        PUT(out, ",\"name\":");
        put_text(out, name, name_length);
        PUT(out, ",\"code\":");
        put_column_text(out, q, 2);
        PUT(out, ",\"barcode\":");
        put_column_text(out, q, 3);
        PUT(out, ",\"salePrice\":");
        put_int(out, sqlite3_column_int64(q, 4));
        PUT(out, ",\"stock\":");
        put_int(out, sqlite3_column_int64(q, 5));
        PUT(out, ",\"unit\":");
        put_column_text(out, q, 6);
        PUT(out, ",\"emoji\":");
        put_column_text(out, q, 7);
        /* The key is written without a value here; the covers are attached for all rows together
           after the loop. */
        PUT(out, ",\"coverImageId\":");
        end_product_row(&rows);
    }
    sqlite3_finalize(q);
    attach_covers(db, &rows);
    sort_product_rows(&rows);
    write_product_rows(&rows, reply);
}

int main(void) { return floor_main("sales_products_list", answer); }
