/* The floor of products_list: the same three statements on a fresh
 * connection with the same PRAGMAs, the same JSON byte for byte and the same
 * line protocol as velm-cmd ("products_list {}" in, "ok <json>" out), written
 * directly against SQLite in C with nothing else in the way. The catalogue
 * benchmark runs it beside velm-cmd and reports the ratio.
 *
 *   XDG_DATA_HOME=... products_list_floor
 */
#include <sqlite3.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef struct {
    char *data;
    size_t size, capacity;
} Buffer;

static void die(char const *what)
{
    fprintf(stderr, "products_list_floor: %s\n", what);
    exit(1);
}

static void reserve(Buffer *b, size_t more)
{
    if (b->size + more <= b->capacity)
        return;
    size_t capacity = b->capacity ? b->capacity : 1 << 16;
    while (capacity < b->size + more)
        capacity *= 2;
    b->data = realloc(b->data, capacity);
    if (!b->data)
        die("out of memory");
    b->capacity = capacity;
}

static void put(Buffer *b, char const *text, size_t n)
{
    reserve(b, n);
    memcpy(b->data + b->size, text, n);
    b->size += n;
}

static void put_int(Buffer *b, int64_t value)
{
    char digits[24];
    int n = snprintf(digits, sizeof digits, "%lld", (long long)value);
    put(b, digits, (size_t)n);
}

/* A JSON string: quotes, backslashes and control characters escaped, the
 * rest (UTF-8 included) as it stands. */
static void put_text(Buffer *b, unsigned char const *text, int n)
{
    static char const hex[] = "0123456789abcdef";
    reserve(b, (size_t)n * 6 + 2);
    char *out = b->data + b->size;
    *out++ = '"';
    for (int i = 0; i < n; ++i) {
        unsigned char c = text[i];
        if (c >= 0x20 && c != '"' && c != '\\') {
            *out++ = (char)c;
            continue;
        }
        *out++ = '\\';
        switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\b': *out++ = 'b'; break;
        case '\t': *out++ = 't'; break;
        case '\n': *out++ = 'n'; break;
        case '\f': *out++ = 'f'; break;
        case '\r': *out++ = 'r'; break;
        default:
            *out++ = 'u', *out++ = '0', *out++ = '0';
            *out++ = hex[c >> 4], *out++ = hex[c & 15];
        }
    }
    *out++ = '"';
    b->size = (size_t)(out - b->data);
}

#define PUT(b, literal) put((b), literal, sizeof literal - 1)

/* A product's lists are written from these arrays, filled by the two bulk
 * queries; `first` indexes each product's run in them. */
typedef struct {
    int64_t product_id;
    Buffer json; /* the product's members up to its lists */
} ProductHead;

static sqlite3_stmt *prepare(sqlite3 *db, char const *sql)
{
    sqlite3_stmt *stmt = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, NULL) != SQLITE_OK)
        die(sqlite3_errmsg(db));
    return stmt;
}

/* Index of the product with this id in the list (ids descending), or -1. */
static long find_product(int64_t const *ids, long count, int64_t id)
{
    long low = 0, high = count - 1;
    while (low <= high) {
        long middle = (low + high) / 2;
        if (ids[middle] == id)
            return middle;
        if (ids[middle] > id)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

static void products_list(char const *path, Buffer *reply)
{
    sqlite3 *db = NULL;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, NULL) != SQLITE_OK)
        die("open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_exec(db, "PRAGMA foreign_keys = ON;PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL;PRAGMA trusted_schema = OFF;",
                     NULL, NULL, NULL) != SQLITE_OK)
        die("pragmas");

    /* Products: each one's head (every member before its lists) in one
     * buffer, its start in `starts`. */
    Buffer heads = {0};
    size_t starts_capacity = 1024;
    long count = 0;
    size_t *starts = malloc(starts_capacity * sizeof *starts);
    int64_t *ids = malloc(starts_capacity * sizeof *ids);
    Buffer emoji = {0};
    size_t *emoji_starts = malloc(starts_capacity * sizeof *emoji_starts);
    sqlite3_stmt *q = prepare(db, "SELECT id, name, code, COALESCE(barcode, ''), sale_price, latest_cost, stock, unit_name, low_stock, "
                                  "status, emoji FROM products ORDER BY id DESC");
    while (sqlite3_step(q) == SQLITE_ROW) {
        if ((size_t)count + 1 >= starts_capacity) {
            starts_capacity *= 2;
            starts = realloc(starts, starts_capacity * sizeof *starts);
            ids = realloc(ids, starts_capacity * sizeof *ids);
            emoji_starts = realloc(emoji_starts, starts_capacity * sizeof *emoji_starts);
        }
        starts[count] = heads.size;
        emoji_starts[count] = emoji.size;
        ids[count] = sqlite3_column_int64(q, 0);
        PUT(&heads, "{\"id\":");
        put_int(&heads, ids[count]);
        PUT(&heads, ",\"name\":");
        put_text(&heads, sqlite3_column_text(q, 1), sqlite3_column_bytes(q, 1));
        PUT(&heads, ",\"code\":");
        put_text(&heads, sqlite3_column_text(q, 2), sqlite3_column_bytes(q, 2));
        PUT(&heads, ",\"barcode\":");
        put_text(&heads, sqlite3_column_text(q, 3), sqlite3_column_bytes(q, 3));
        PUT(&heads, ",\"salePrice\":");
        put_int(&heads, sqlite3_column_int64(q, 4));
        PUT(&heads, ",\"latestCost\":");
        put_int(&heads, sqlite3_column_int64(q, 5));
        PUT(&heads, ",\"stock\":");
        put_int(&heads, sqlite3_column_int64(q, 6));
        PUT(&heads, ",\"unit\":");
        put_text(&heads, sqlite3_column_text(q, 7), sqlite3_column_bytes(q, 7));
        PUT(&heads, ",\"lowStock\":");
        put_int(&heads, sqlite3_column_int64(q, 8));
        PUT(&heads, ",\"status\":");
        put_text(&heads, sqlite3_column_text(q, 9), sqlite3_column_bytes(q, 9));
        put_text(&emoji, sqlite3_column_text(q, 10), sqlite3_column_bytes(q, 10));
        ++count;
    }
    starts[count] = heads.size;
    emoji_starts[count] = emoji.size;
    sqlite3_finalize(q);

    /* Conversion units and pictures: each product's JSON array, in one
     * buffer per kind, ranges per product. */
    Buffer units = {0}, images = {0};
    size_t *unit_range = calloc((size_t)count * 2 + 2, sizeof *unit_range);
    size_t *image_range = calloc((size_t)count * 2 + 2, sizeof *image_range);
    size_t *cover = calloc((size_t)count + 1, sizeof *cover);
    size_t *image_count = calloc((size_t)count + 1, sizeof *image_count);
    q = prepare(db, "SELECT product_id, unit_name, conversion_factor, sale_price FROM product_conversion_units ORDER BY product_id, position");
    long last = -2;
    while (sqlite3_step(q) == SQLITE_ROW) {
        long at = find_product(ids, count, sqlite3_column_int64(q, 0));
        if (at < 0)
            continue;
        if (at != last) {
            unit_range[at * 2] = units.size;
            last = at;
        } else {
            PUT(&units, ",");
        }
        PUT(&units, "{\"unit\":");
        put_text(&units, sqlite3_column_text(q, 1), sqlite3_column_bytes(q, 1));
        PUT(&units, ",\"factor\":");
        put_int(&units, sqlite3_column_int64(q, 2));
        PUT(&units, ",\"salePrice\":");
        put_int(&units, sqlite3_column_int64(q, 3));
        PUT(&units, "}");
        unit_range[at * 2 + 1] = units.size;
    }
    sqlite3_finalize(q);
    q = prepare(db, "SELECT product_id, id, mime_type, is_cover FROM product_images ORDER BY product_id, position, id");
    last = -2;
    while (sqlite3_step(q) == SQLITE_ROW) {
        long at = find_product(ids, count, sqlite3_column_int64(q, 0));
        if (at < 0)
            continue;
        if (at != last) {
            image_range[at * 2] = images.size;
            last = at;
        } else {
            PUT(&images, ",");
        }
        if (sqlite3_column_int64(q, 3) != 0)
            cover[at] = image_count[at];
        ++image_count[at];
        PUT(&images, "{\"id\":");
        put_int(&images, sqlite3_column_int64(q, 1));
        PUT(&images, ",\"mimeType\":");
        put_text(&images, sqlite3_column_text(q, 2), sqlite3_column_bytes(q, 2));
        PUT(&images, "}");
        image_range[at * 2 + 1] = images.size;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);

    PUT(reply, "ok [");
    for (long i = 0; i < count; ++i) {
        if (i)
            PUT(reply, ",");
        put(reply, heads.data + starts[i], starts[i + 1] - starts[i]);
        PUT(reply, ",\"conversionUnits\":[");
        put(reply, units.data + unit_range[i * 2], unit_range[i * 2 + 1] - unit_range[i * 2]);
        PUT(reply, "],\"images\":[");
        put(reply, images.data + image_range[i * 2], image_range[i * 2 + 1] - image_range[i * 2]);
        PUT(reply, "],\"coverImage\":");
        put_int(reply, (int64_t)cover[i]);
        PUT(reply, ",\"emoji\":");
        put(reply, emoji.data + emoji_starts[i], emoji_starts[i + 1] - emoji_starts[i]);
        PUT(reply, "}");
    }
    PUT(reply, "]\n");
    free(heads.data), free(units.data), free(images.data), free(emoji.data);
    free(starts), free(ids), free(emoji_starts), free(unit_range), free(image_range), free(cover), free(image_count);
}

int main(void)
{
    char const *home = getenv("XDG_DATA_HOME");
    if (!home)
        die("XDG_DATA_HOME is not set");
    char path[4096];
    snprintf(path, sizeof path, "%s/com.orvan.velm/velm.sqlite3", home);
    char *line = NULL;
    size_t capacity = 0;
    ssize_t length;
    Buffer reply = {0};
    while ((length = getline(&line, &capacity, stdin)) > 0) {
        if (strncmp(line, "products_list", 13) != 0)
            die("only products_list is served");
        reply.size = 0;
        products_list(path, &reply);
        for (size_t sent = 0; sent < reply.size;) {
            ssize_t n = write(1, reply.data + sent, reply.size - sent);
            if (n <= 0)
                die("write");
            sent += (size_t)n;
        }
    }
    free(line);
    free(reply.data);
    return 0;
}
