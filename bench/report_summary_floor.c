/* The floor of report_summary: the program's statements on a fresh
 * connection and the same JSON byte for byte (the computation time aside),
 * in plain C on SQLite: orders kept as ids, days and sums, found for each
 * line through a table indexed by id, days summed last. Expects the line
 *   report_summary {"filter":{"fromDate":"YYYY-MM-DD","toDate":"YYYY-MM-DD"}}
 * with valid dates, and sums that stay within 64 bits. */
#include "floor.h"

/* Sums are kept per order because an order counts only if its revenue is above zero, which is
   known once its lines are all read. missing counts kept lines without a cost. */
typedef struct {
    int64_t id, revenue, cost, missing;
    int32_t day; /* -1: no day of the range */
    int8_t method; /* 0 cash, 1 transfer, 2 debt, 3 other */
    int8_t has_lines;
} Order;

/* Used both for the whole range and for a single day. by_method is indexed by the method number of
   Order. */
typedef struct {
    int64_t revenue, orders, by_method[4], profit, missing;
} Figures;

static Order *orders;
static Figures *days;
/* Maps an order id, less the lowest id found, to its index in orders; -1 marks an id that was not
   selected. */
static int32_t *slots;
static size_t orders_capacity, days_capacity, slots_capacity;

/* Days since 1970-01-01, read from fixed digit positions of YYYY-MM-DD without checking them.
   Consecutive dates give consecutive numbers, so they can serve as array offsets. */
static int64_t day_number(char const *date)
{
    int64_t y = (date[0] - '0') * 1000 + (date[1] - '0') * 100 + (date[2] - '0') * 10 + (date[3] - '0');
    int64_t const m = (date[5] - '0') * 10 + (date[6] - '0');
    int64_t const d = (date[8] - '0') * 10 + (date[9] - '0');
    /* Years are counted from March, which puts the leap day at the end. January and February
       therefore belong to the year before: 1970-01-01 becomes year 1969, day 306, and the result
       is 0. */
    y -= m <= 2;
    int64_t const era = y / 400, year_of_era = y - era * 400;
    int64_t const day_of_year = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year - 719468;
}

/* The reverse of day_number, with the quotes included: 0 gives "1970-01-01". The array is exactly
   the 12 characters written and has no terminator, so its size is passed along. Years must have at
   most four digits. */
static void put_date(Buffer *b, int64_t days_since_1970)
{
    int64_t const z = days_since_1970 + 719468, era = z / 146097, doe = z - era * 146097;
    int64_t const yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t const doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    /* mp counts months from March, so 10 and 11 are January and February, and these move on to the
       next calendar year. */
    int64_t const d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9, y = yoe + era * 400 + (m <= 2);
    char text[12] = {'"', (char)('0' + y / 1000), (char)('0' + y / 100 % 10), (char)('0' + y / 10 % 10), (char)('0' + y % 10), '-',
                     (char)('0' + m / 10), (char)('0' + m % 10), '-', (char)('0' + d / 10), (char)('0' + d % 10), '"'};
    put(b, text, sizeof text);
}

/* Starts with a comma, so a key must already stand before it. It is separate from put_profit
   because the totals place collectedTotal between the two. */
static void put_figures(Buffer *b, Figures const *f)
{
    PUT(b, ",\"revenue\":");
    put_int(b, f->revenue);
    PUT(b, ",\"orderCount\":");
    put_int(b, f->orders);
    PUT(b, ",\"cashReceived\":");
    put_int(b, f->by_method[0]);
    PUT(b, ",\"transferReceived\":");
    put_int(b, f->by_method[1]);
    PUT(b, ",\"debtSales\":");
    put_int(b, f->by_method[2]);
}

static void put_profit(Buffer *b, Figures const *f)
{
    PUT(b, ",\"estimatedProfit\":");
    /* A single kept line without a cost makes the profit sum too high, so null is written in its
       place. */
    if (f->missing)
        PUT(b, "null");
    else
        put_int(b, f->profit);
    PUT(b, ",\"costComplete\":");
    if (f->missing)
        PUT(b, "false");
    else
        PUT(b, "true");
}

/* Any other text, or NULL with its length of 0, gives 3. Such revenue counts in the total but in
   none of the three printed method sums. */
static int method_of(unsigned char const *text, int n)
{
    if (n == 4 && memcmp(text, "cash", 4) == 0)
        return 0;
    if (n == 8 && memcmp(text, "transfer", 8) == 0)
        return 1;
    if (n == 4 && memcmp(text, "debt", 4) == 0)
        return 2;
    return 3;
}

static void answer(sqlite3 *db, char const *line, Buffer *reply)
{
    char const *from = strstr(line, "\"fromDate\":\""), *to = strstr(line, "\"toDate\":\"");
    if (!from || !to)
        die("no dates");
    /* Steps over the key, the colon and the opening quote: 12 and 10 characters. Both pointers
       stay inside line and are used until the reply is written. */
    from += 12, to += 10;
    /* Both ends belong to the range: 2025-06-01 to 2025-06-30 gives 30 days. */
    int64_t const first_day = day_number(from), day_count = day_number(to) - first_day + 1;

    sqlite3_stmt *q = prepare(db, "SELECT strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')");
    sqlite3_step(q);
    char updated_at[64];
    /* Copied because finalizing the statement frees its text. */
    snprintf(updated_at, sizeof updated_at, "%s", (char const *)sqlite3_column_text(q, 0));
    sqlite3_finalize(q);

    /* The day comparison decides; the bounds on the bare created_at add a form that an index on
       that column can serve. char(1114111) is the highest code point, so "2025-06-30T23:59" still
       sorts below the upper bound. */
    q = prepare(db, "SELECT id, substr(created_at, 1, 10), payment_method FROM sales_orders\n"
                    "         WHERE substr(created_at, 1, 10) BETWEEN ?1 AND ?2\n"
                    "           AND created_at >= ?1 AND created_at < ?2 || char(1114111)");
    sqlite3_bind_text(q, 1, from, 10, SQLITE_STATIC);
    sqlite3_bind_text(q, 2, to, 10, SQLITE_STATIC);
    size_t count = 0;
    char last_date[10] = {0};
    int32_t last_day = -1;
    while (sqlite3_step(q) == SQLITE_ROW) {
        if (count == orders_capacity) {
            orders_capacity = orders_capacity ? orders_capacity * 2 : 4096;
            orders = realloc(orders, orders_capacity * sizeof *orders);
            if (!orders)
                die("out of memory");
        }
        char const *date = (char const *)sqlite3_column_text(q, 1);
        /* Neighbouring orders often share a day, so the date is worked out only when its text
           changes. */
        if (memcmp(date, last_date, 10) != 0) {
            memcpy(last_date, date, 10);
            int64_t const day = day_number(date) - first_day;
            last_day = day >= 0 && day < day_count ? (int32_t)day : -1;
        }
        Order *o = &orders[count++];
        o->id = sqlite3_column_int64(q, 0);
        o->day = last_day;
        o->method = (int8_t)method_of(sqlite3_column_text(q, 2), sqlite3_column_bytes(q, 2));
        /* The array is reused between calls, so old sums have to be cleared. */
        o->revenue = o->cost = o->missing = 0;
        o->has_lines = 0;
    }
    sqlite3_finalize(q);

    /* Without orders the lines are not read at all; the reply then has zero figures and still
       lists each day. */
    if (count) {
        q = prepare(db, "SELECT COALESCE((SELECT MAX(id) FROM sales_orders) - (SELECT MIN(id) FROM sales_orders) + 1, 0)");
        sqlite3_step(q);
        int64_t const id_span = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        int64_t low = orders[0].id, high = orders[0].id;
        for (size_t i = 1; i < count; ++i) {
            low = orders[i].id < low ? orders[i].id : low;
            high = orders[i].id > high ? orders[i].id : high;
        }
        size_t const span = (size_t)(high - low + 1);
        /* Bounds the table to four entries per order: 1,000 orders may spread over at most 4,000
           ids. */
        if (span > count * 4)
            die("order ids too sparse for this floor");
        if (span > slots_capacity) {
            slots_capacity = span;
            slots = realloc(slots, slots_capacity * sizeof *slots);
            if (!slots)
                die("out of memory");
        }
        /* Bytes of 0xff make each 32-bit entry -1. */
        memset(slots, 0xff, span * sizeof *slots);
        for (size_t i = 0; i < count; ++i)
            slots[orders[i].id - low] = (int32_t)i;
        /* When the ids cover more than a quarter of the whole id span, the table is scanned
           without an index; otherwise SQLite may choose one. Of 100,000 ids, a range of 30,000
           scans and one of 20,000 does not. */
        q = prepare(db, (high - low + 1) * 4 > id_span
                            ? "SELECT sale_order_id, quantity, returned_quantity, unit_price, unit_cost FROM sales_order_items NOT INDEXED\n"
                              "         WHERE sale_order_id BETWEEN ?1 AND ?2"
                            : "SELECT sale_order_id, quantity, returned_quantity, unit_price, unit_cost FROM sales_order_items\n"
                              "         WHERE sale_order_id BETWEEN ?1 AND ?2");
        sqlite3_bind_int64(q, 1, low);
        sqlite3_bind_int64(q, 2, high);
        while (sqlite3_step(q) == SQLITE_ROW) {
            /* BETWEEN keeps the offset inside the table. An order within the id range but outside
               the dates has -1 and is passed over. */
            int32_t const slot = slots[sqlite3_column_int64(q, 0) - low];
            if (slot < 0)
                continue;
            Order *o = &orders[slot];
            int64_t const quantity = sqlite3_column_int64(q, 1), returned = sqlite3_column_int64(q, 2);
            /* Returned goods count neither as revenue nor as cost: 5 sold, 2 returned, price 100
               and cost 60 give 300 and 180. A NULL cost reads as 0 and so counts as missing if
               goods were kept. */
            int64_t const kept = quantity - returned, unit_cost = sqlite3_column_int64(q, 4);
            o->has_lines = 1;
            o->revenue += kept * sqlite3_column_int64(q, 3);
            o->cost += kept * unit_cost;
            o->missing += quantity > returned && unit_cost <= 0;
        }
        sqlite3_finalize(q);
    }

    if ((size_t)day_count > days_capacity) {
        days_capacity = (size_t)day_count;
        days = realloc(days, days_capacity * sizeof *days);
        if (!days)
            die("out of memory");
    }
    memset(days, 0, (size_t)day_count * sizeof *days);
    Figures total = {0};
    for (size_t i = 0; i < count; ++i) {
        Order const *o = &orders[i];
        /* An order returned in full has revenue 0 and is left out, also from the order count. */
        if (!o->has_lines || o->revenue <= 0)
            continue;
        /* Each order is added to the total and to its day; without a day the second target is NULL
           and ends the loop. */
        Figures *targets[2] = {&total, o->day >= 0 ? &days[o->day] : NULL};
        for (int t = 0; t < 2 && targets[t]; ++t) {
            Figures *f = targets[t];
            f->revenue += o->revenue;
            f->orders += 1;
            f->by_method[o->method] += o->revenue;
            f->profit += o->revenue - o->cost;
            f->missing += o->missing;
        }
    }

    PUT(reply, "{\"fromDate\":\"");
    put(reply, from, 10);
    PUT(reply, "\",\"toDate\":\"");
    put(reply, to, 10);
    PUT(reply, "\",\"updatedAt\":");
    put_text(reply, (unsigned char const *)updated_at, (int)strlen(updated_at));
    put_figures(reply, &total);
    PUT(reply, ",\"collectedTotal\":");
    /* Money actually received: debt sales and other methods are left out. */
    put_int(reply, total.by_method[0] + total.by_method[1]);
    put_profit(reply, &total);
    PUT(reply, ",\"days\":[");
    /* A day without sales is listed too, with zeros, a profit of 0 and costComplete true. */
    for (int64_t i = 0; i < day_count; ++i) {
        if (i)
            PUT(reply, ",");
        PUT(reply, "{\"date\":");
        put_date(reply, first_day + i);
        put_figures(reply, &days[i]);
        put_profit(reply, &days[i]);
        PUT(reply, "}");
    }
    PUT(reply, "]}");
}

int main(void) { return floor_main("report_summary", answer); }
