/* The floor of purchase_products_list: the program's statements on a fresh
 * connection and the same JSON byte for byte, in plain C on SQLite. */
#include "floor.h"

static ProductRows rows; /* kept from call to call */

static void answer(sqlite3 *db, char const *line, Buffer *reply)
{
    (void)line;
    rows.objects.size = rows.keys.size = rows.count = 0;
    /* The count is not used: the statement is run because the floor has to pay for what the
       program runs. */
    sqlite3_stmt *q = prepare(db, "SELECT count(*) FROM products");
    sqlite3_step(q);
    sqlite3_finalize(q);
    q = prepare(db, "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.latest_cost, p.stock, p.unit_name, p.status, p.emoji "
                    "FROM products p ORDER BY p.id");
    Buffer *out = &rows.objects;
    while (sqlite3_step(q) == SQLITE_ROW) {
        int64_t const id = sqlite3_column_int64(q, 0);
        /* These pointers belong to SQLite and last only until the next step, so they are used up
           within this row. The text is asked for before its length, so that the length is that of
           the UTF-8 form. */
        unsigned char const *name = sqlite3_column_text(q, 1);
        int const name_length = sqlite3_column_bytes(q, 1);
        unsigned char const *status = sqlite3_column_text(q, 7);
        int const status_length = sqlite3_column_bytes(q, 7);
        /* The length is compared first, so memcmp reads six bytes only when they are there:
           "active" gives 0, "inactive" gives 1. */
        int const rank = status_length == 6 && memcmp(status, "active", 6) == 0 ? 0 : 1;
        add_product_row(&rows, id, rank, name, name_length);
        PUT(out, "{\"id\":");
        put_int(out, id);
        PUT(out, ",\"name\":");
        put_text(out, name, name_length);
        PUT(out, ",\"code\":");
        put_column_text(out, q, 2);
        PUT(out, ",\"barcode\":");
        put_column_text(out, q, 3);
        PUT(out, ",\"latestCost\":");
        put_int(out, sqlite3_column_int64(q, 4));
        PUT(out, ",\"stock\":");
        put_int(out, sqlite3_column_int64(q, 5));
        PUT(out, ",\"unit\":");
        put_column_text(out, q, 6);
        PUT(out, ",\"status\":");
        put_text(out, status, status_length);
        PUT(out, ",\"emoji\":");
        put_column_text(out, q, 8);
        /* The object stops open at this key, since this query has no cover to give. */
        PUT(out, ",\"coverImageId\":");
        end_product_row(&rows);
    }
    sqlite3_finalize(q);
    /* The query delivers rows by id and the final order comes from the sort, so the sort has to
       run before the writing. */
    attach_covers(db, &rows);
    sort_product_rows(&rows);
    write_product_rows(&rows, reply);
}

int main(void) { return floor_main("purchase_products_list", answer); }
