/* The floor of products_list: the program's three statements on a fresh
 * connection, the same JSON byte for byte, in plain C on SQLite (floor.h). */
#include "floor.h"

/* Kept from call to call, as velm-cmd keeps its freed memory. */
static Buffer heads, units, images;
/* Parallel arrays in list order, one entry per product, but two in the range arrays: the start and
   end of its piece. They hold offsets into the buffers, not pointers, because a buffer's memory
   can move while it grows. */
static size_t *head_mid, *head_end, *unit_range, *image_range, *cover, *image_count;
static int64_t *ids;
static size_t rows_capacity;

/* Grows the arrays together and keeps the rows already in them. Taking twice the asked count makes
   reallocation rare: row 1 makes room for 2, row 3 for 6, row 7 for 14. */
static void grow_rows(size_t count)
{
    if (count <= rows_capacity)
        return;
    rows_capacity = count * 2;
    head_mid = realloc(head_mid, rows_capacity * sizeof *head_mid);
    head_end = realloc(head_end, rows_capacity * sizeof *head_end);
    ids = realloc(ids, rows_capacity * sizeof *ids);
    unit_range = realloc(unit_range, rows_capacity * 2 * sizeof *unit_range);
    image_range = realloc(image_range, rows_capacity * 2 * sizeof *image_range);
    cover = realloc(cover, rows_capacity * sizeof *cover);
    image_count = realloc(image_count, rows_capacity * sizeof *image_count);
    if (!head_mid || !head_end || !ids || !unit_range || !image_range || !cover || !image_count)
        die("out of memory");
}

/* Index of the product with this id in the list (ids descending), the one
 * after the last match tried first; -1 when absent. */
static long find_product(long count, int64_t id, long *hint)
{
    /* Several child rows of one product come one after another, so the last match often fits
       again. */
    if (*hint >= 0 && *hint < count && ids[*hint] == id)
        return *hint;
    /* Child rows arrive with ids rising while the list falls, so the next product is often one
       place nearer the start. With ids 30, 20, 10 the hint goes 2, 1, 0. */
    if (*hint > 0 && ids[*hint - 1] == id)
        return --*hint;
    long low = 0, high = count - 1;
    while (low <= high) {
        long middle = (low + high) / 2;
        if (ids[middle] == id)
            return *hint = middle;
        /* The ids descend, so a larger id in the middle means the wanted one sits at a higher
           index. A miss leaves the hint as it was. */
        if (ids[middle] > id)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

static void answer(sqlite3 *db, char const *line, Buffer *reply)
{
    (void)line;
    /* Only the lengths start again; the memory stays with the buffers. */
    heads.size = units.size = images.size = 0;
    long count = 0;
    sqlite3_stmt *q = prepare(db, "SELECT id, name, code, COALESCE(barcode, ''), sale_price, latest_cost, stock, unit_name, low_stock, "
                                  "status, emoji FROM products ORDER BY id DESC");
    while (sqlite3_step(q) == SQLITE_ROW) {
        grow_rows((size_t)count + 1);
        ids[count] = sqlite3_column_int64(q, 0);
        PUT(&heads, "{\"id\":");
        put_int(&heads, ids[count]);
        PUT(&heads, ",\"name\":");
        put_column_text(&heads, q, 1);
        PUT(&heads, ",\"code\":");
        put_column_text(&heads, q, 2);
        PUT(&heads, ",\"barcode\":");
        put_column_text(&heads, q, 3);
        PUT(&heads, ",\"salePrice\":");
        put_int(&heads, sqlite3_column_int64(q, 4));
        PUT(&heads, ",\"latestCost\":");
        put_int(&heads, sqlite3_column_int64(q, 5));
        PUT(&heads, ",\"stock\":");
        put_int(&heads, sqlite3_column_int64(q, 6));
        PUT(&heads, ",\"unit\":");
        put_column_text(&heads, q, 7);
        PUT(&heads, ",\"lowStock\":");
        put_int(&heads, sqlite3_column_int64(q, 8));
        PUT(&heads, ",\"status\":");
        put_column_text(&heads, q, 9);
        /* The array is left open: its elements come from the units buffer when the reply is
           joined. */
        PUT(&heads, ",\"conversionUnits\":[");
        /* The emoji comes after the lists: its part of the head is kept apart. */
        head_mid[count] = heads.size;
        PUT(&heads, ",\"emoji\":");
        put_column_text(&heads, q, 10);
        PUT(&heads, "}");
        head_end[count] = heads.size;
        /* Equal bounds give an empty list. They are set for each row because the arrays can still
           hold the values of the previous call. */
        unit_range[count * 2] = unit_range[count * 2 + 1] = 0;
        image_range[count * 2] = image_range[count * 2 + 1] = 0;
        cover[count] = image_count[count] = 0;
        ++count;
    }
    sqlite3_finalize(q);

    q = prepare(db, "SELECT product_id, unit_name, conversion_factor, sale_price FROM product_conversion_units ORDER BY product_id, position");
    /* No index equals -2, so the first matching row starts a range. The hint begins at the lowest
       id, where the ascending child rows begin. */
    long last = -2, hint = count - 1;
    while (sqlite3_step(q) == SQLITE_ROW) {
        long at = find_product(count, sqlite3_column_int64(q, 0), &hint);
        if (at < 0)
            continue;
        /* ORDER BY product_id keeps the rows of one product together, so its text is one unbroken
           piece: the first row opens the range, later ones add a comma. */
        if (at != last) {
            unit_range[at * 2] = units.size;
            last = at;
        } else {
            PUT(&units, ",");
        }
        PUT(&units, "{\"unit\":");
        put_column_text(&units, q, 1);
        PUT(&units, ",\"factor\":");
        put_int(&units, sqlite3_column_int64(q, 2));
        PUT(&units, ",\"salePrice\":");
        put_int(&units, sqlite3_column_int64(q, 3));
        PUT(&units, "}");
        unit_range[at * 2 + 1] = units.size;
    }
    sqlite3_finalize(q);
    q = prepare(db, "SELECT product_id, id, mime_type, is_cover FROM product_images ORDER BY product_id, position, id");
    last = -2, hint = count - 1;
    while (sqlite3_step(q) == SQLITE_ROW) {
        long at = find_product(count, sqlite3_column_int64(q, 0), &hint);
        if (at < 0)
            continue;
        if (at != last) {
            image_range[at * 2] = images.size;
            last = at;
        } else {
            PUT(&images, ",");
        }
        /* Before the increment, image_count is the zero-based place of this image, so flags 0, 1,
           0 give cover 1. With several flagged images the last one wins; with none the cover stays
           0. */
        if (sqlite3_column_int64(q, 3) != 0)
            cover[at] = image_count[at];
        ++image_count[at];
        PUT(&images, "{\"id\":");
        put_int(&images, sqlite3_column_int64(q, 1));
        PUT(&images, ",\"mimeType\":");
        put_column_text(&images, q, 2);
        PUT(&images, "}");
        image_range[at * 2 + 1] = images.size;
    }
    sqlite3_finalize(q);

    /* The literals around one product take 1 + 12 + 15 = 28 bytes, which leaves 20 of the 48 for
       the cover number. The final 2 are the outer brackets. */
    reserve(reply, heads.size + units.size + images.size + (size_t)count * 48 + 2);
    PUT(reply, "[");
    size_t start = 0;
    for (long i = 0; i < count; ++i) {
        if (i)
            PUT(reply, ",");
        put(reply, heads.data + start, head_mid[i] - start);
        put(reply, units.data + unit_range[i * 2], unit_range[i * 2 + 1] - unit_range[i * 2]);
        PUT(reply, "],\"images\":[");
        put(reply, images.data + image_range[i * 2], image_range[i * 2 + 1] - image_range[i * 2]);
        PUT(reply, "],\"coverImage\":");
        put_int(reply, (int64_t)cover[i]);
        put(reply, heads.data + head_mid[i], head_end[i] - head_mid[i]);
        start = head_end[i];
    }
    PUT(reply, "]");
}

int main(void) { return floor_main("products_list", answer); }
