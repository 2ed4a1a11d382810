/* What every floor program shares: the line protocol of velm-cmd ("NAME
 * JSON" in, "ok <json>" out), a connection per call opened as the program
 * opens it, and a reply buffer written the cheapest honest way. Memory is
 * kept as velm-cmd keeps it: the same malloc settings, and buffers that
 * live from one call to the next. No check that the answer does not need.
 *
 *   XDG_DATA_HOME=... <name>_floor
 */
#ifndef VELM_BENCH_FLOOR_H
#define VELM_BENCH_FLOOR_H

#include <sqlite3.h>

#include <malloc.h>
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
    fprintf(stderr, "floor: %s\n", what);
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

static inline void put(Buffer *b, char const *text, size_t n)
{
    reserve(b, n);
    memcpy(b->data + b->size, text, n);
    b->size += n;
}

#define PUT(b, literal) put((b), literal, sizeof literal - 1)

static char const digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

static inline void put_int(Buffer *b, int64_t value)
{
    char digits[24];
    char *end = digits + sizeof digits, *at = end;
    uint64_t v = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    while (v >= 100) {
        unsigned pair = (unsigned)(v % 100) * 2;
        v /= 100;
        *--at = digit_pairs[pair + 1];
        *--at = digit_pairs[pair];
    }
    if (v >= 10) {
        *--at = digit_pairs[v * 2 + 1];
        *--at = digit_pairs[v * 2];
    } else {
        *--at = (char)('0' + v);
    }
    if (value < 0)
        *--at = '-';
    put(b, at, (size_t)(end - at));
}

/* A JSON string: quotes, backslashes and control characters escaped, the
 * rest (UTF-8 included) as it stands. */
static inline void put_text(Buffer *b, unsigned char const *text, int n)
{
    static char const hex[] = "0123456789abcdef";
    reserve(b, (size_t)n * 6 + 2);
    char *out = b->data + b->size;
    *out++ = '"';
    int i = 0;
    while (i < n) {
        int run = i;
        while (run < n && text[run] >= 0x20 && text[run] != '"' && text[run] != '\\')
            ++run;
        memcpy(out, text + i, (size_t)(run - i));
        out += run - i;
        if (run == n)
            break;
        unsigned char c = text[run];
        i = run + 1;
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

static inline void put_column_text(Buffer *b, sqlite3_stmt *q, int column)
{
    unsigned char const *text = sqlite3_column_text(q, column);
    put_text(b, text, sqlite3_column_bytes(q, column));
}

static sqlite3_stmt *prepare(sqlite3 *db, char const *sql)
{
    sqlite3_stmt *stmt = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, NULL) != SQLITE_OK)
        die(sqlite3_errmsg(db));
    return stmt;
}

/* As the program opens a connection for each call. */
static sqlite3 *open_database(char const *path)
{
    sqlite3 *db = NULL;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, NULL) != SQLITE_OK)
        die("open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_exec(db, "PRAGMA foreign_keys = ON;PRAGMA journal_mode = WAL;PRAGMA synchronous = FULL;PRAGMA trusted_schema = OFF;",
                     NULL, NULL, NULL) != SQLITE_OK)
        die("pragmas");
    return db;
}

/* The lists of products for the Sales and Purchases pages. Each row's
 * object is written up to its cover id while it is read; the cover id and
 * the order by (rank, name COLLATE NOCASE, id) come after. */
typedef struct {
    int rank;
    uint32_t key, key_length; /* the folded name in `keys` */
    int64_t id;
    uint32_t row;
} SortKey;

typedef struct {
    Buffer objects, keys;
    size_t *object_end;
    int64_t *cover;
    SortKey *order, *scratch;
    size_t count, capacity;
} ProductRows;

static inline void add_product_row(ProductRows *rows, int64_t id, int rank, unsigned char const *name, int name_length)
{
    if (rows->count == rows->capacity) {
        rows->capacity = rows->capacity ? rows->capacity * 2 : 1024;
        rows->object_end = realloc(rows->object_end, rows->capacity * sizeof *rows->object_end);
        rows->cover = realloc(rows->cover, rows->capacity * sizeof *rows->cover);
        rows->order = realloc(rows->order, rows->capacity * sizeof *rows->order);
        rows->scratch = realloc(rows->scratch, rows->capacity * sizeof *rows->scratch);
        if (!rows->object_end || !rows->cover || !rows->order || !rows->scratch)
            die("out of memory");
    }
    reserve(&rows->keys, (size_t)name_length);
    char *key = rows->keys.data + rows->keys.size;
    for (int i = 0; i < name_length; ++i)
        key[i] = (char)(name[i] >= 'A' && name[i] <= 'Z' ? name[i] + ('a' - 'A') : name[i]);
    SortKey *k = &rows->order[rows->count];
    k->rank = rank, k->key = (uint32_t)rows->keys.size, k->key_length = (uint32_t)name_length, k->id = id, k->row = (uint32_t)rows->count;
    rows->keys.size += (size_t)name_length;
    rows->cover[rows->count] = -1;
}

static inline void end_product_row(ProductRows *rows)
{
    rows->object_end[rows->count++] = rows->objects.size;
}

/* The cover of each product, by the program's two statements over the
 * pictures in product order (rows are in ascending id order). */
static inline void attach_covers(sqlite3 *db, ProductRows *rows)
{
    static char const *const passes[] = {
        "SELECT product_id, id FROM product_images ORDER BY product_id, position, id",
        "SELECT product_id, id FROM product_images WHERE is_cover = 1 ORDER BY product_id",
    };
    for (int pass = 0; pass < 2; ++pass) {
        sqlite3_stmt *q = prepare(db, passes[pass]);
        size_t at = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            int64_t const product = sqlite3_column_int64(q, 0);
            while (at < rows->count && rows->order[at].id < product)
                ++at;
            if (at == rows->count)
                break;
            if (rows->order[at].id == product && (pass == 1 || rows->cover[at] < 0))
                rows->cover[at] = sqlite3_column_int64(q, 1);
        }
        sqlite3_finalize(q);
    }
}

static inline int key_before(char const *keys, SortKey const *a, SortKey const *b)
{
    if (a->rank != b->rank)
        return a->rank < b->rank;
    uint32_t const n = a->key_length < b->key_length ? a->key_length : b->key_length;
    int r = memcmp(keys + a->key, keys + b->key, n);
    if (r)
        return r < 0;
    if (a->key_length != b->key_length)
        return a->key_length < b->key_length;
    return a->id < b->id;
}

/* Bottom-up merge sort, runs of 16 by insertion first. */
static inline void sort_product_rows(ProductRows *rows)
{
    char const *keys = rows->keys.data;
    SortKey *a = rows->order, *b = rows->scratch;
    size_t const n = rows->count;
    for (size_t start = 0; start < n; start += 16) {
        size_t const end = start + 16 < n ? start + 16 : n;
        for (size_t i = start + 1; i < end; ++i) {
            SortKey k = a[i];
            size_t j = i;
            while (j > start && key_before(keys, &k, &a[j - 1])) {
                a[j] = a[j - 1];
                --j;
            }
            a[j] = k;
        }
    }
    for (size_t width = 16; width < n; width *= 2) {
        for (size_t low = 0; low < n; low += 2 * width) {
            size_t mid = low + width < n ? low + width : n, high = low + 2 * width < n ? low + 2 * width : n;
            size_t i = low, j = mid, out = low;
            while (i < mid && j < high)
                b[out++] = key_before(keys, &a[j], &a[i]) ? a[j++] : a[i++];
            while (i < mid)
                b[out++] = a[i++];
            while (j < high)
                b[out++] = a[j++];
        }
        SortKey *t = a;
        a = b, b = t;
    }
    rows->order = a, rows->scratch = b;
}

/* The sorted list: each object, its cover id (or null) and its brace. */
static inline void write_product_rows(ProductRows *rows, Buffer *reply)
{
    reserve(reply, rows->objects.size + rows->count * 24 + 2);
    PUT(reply, "[");
    for (size_t i = 0; i < rows->count; ++i) {
        uint32_t const row = rows->order[i].row;
        if (i)
            PUT(reply, ",");
        size_t const start = row ? rows->object_end[row - 1] : 0;
        put(reply, rows->objects.data + start, rows->object_end[row] - start);
        if (rows->cover[row] < 0)
            PUT(reply, "null");
        else
            put_int(reply, rows->cover[row]);
        PUT(reply, "}");
    }
    PUT(reply, "]");
}

/* The answer to one call: its line (without the line feed) in, the reply
 * after "ok " appended to `reply`. */
typedef void (*Answer)(sqlite3 *db, char const *line, Buffer *reply);

static int floor_main(char const *command, Answer answer)
{
    mallopt(M_MMAP_THRESHOLD, 128 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    char const *home = getenv("XDG_DATA_HOME");
    if (!home)
        die("XDG_DATA_HOME is not set");
    char path[4096];
    snprintf(path, sizeof path, "%s/com.orvan.velm/velm.sqlite3", home);
    size_t const command_length = strlen(command);
    char *line = NULL;
    size_t capacity = 0;
    ssize_t length;
    Buffer reply = {0};
    while ((length = getline(&line, &capacity, stdin)) > 0) {
        if (line[length - 1] == '\n')
            line[--length] = 0;
        if (strncmp(line, command, command_length) != 0 || (line[command_length] != ' ' && line[command_length] != 0))
            die("only one command is served");
        reply.size = 0;
        PUT(&reply, "ok ");
        sqlite3 *db = open_database(path);
        answer(db, line, &reply);
        sqlite3_close(db);
        PUT(&reply, "\n");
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

#endif
