/*
 * Gives one connection two SQL integer functions, sat_mul and the aggregate sat_sum, that clamp at
 * the int64_t limits instead of overflowing. The aggregate's step and final calls share a SumState
 * that SQLite keeps per group. Registration must precede preparing a statement that names either.
 */
#include "db/saturating_sum.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

namespace {

constexpr int64_t max_value = std::numeric_limits<int64_t>::max();
constexpr int64_t min_value = std::numeric_limits<int64_t>::min();

int64_t saturating_add(int64_t a, int64_t b)
{
    int64_t sum = 0;
    // Addition overflows only when both operands have the same sign, so b alone tells the side.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? max_value : min_value;
    return sum;
}

int64_t saturating_multiply(int64_t a, int64_t b)
{
    int64_t product = 0;
    // An overflowing product has no zero factor, so differing signs mean it fell below min_value.
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? min_value : max_value;
    return product;
}

void sat_mul(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, saturating_multiply(sqlite3_value_int64(args[0]), sqlite3_value_int64(args[1])));
}

struct SumState {
    int64_t sum;
    int rows;
};

void sat_sum_step(sqlite3_context* context, int, sqlite3_value** args)
{
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(context, sizeof(SumState)));
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (sqlite3_value_type(args[0]) == SQLITE_NULL)
        return;
    // Clamped at each row, so order can matter: max_value, 1, -1 ends at max_value - 1, but 1, -1,
    // max_value at max_value.
    state->sum = saturating_add(state->sum, sqlite3_value_int64(args[0]));
    state->rows = 1;
}

void sat_sum_final(sqlite3_context* context)
{
    // Size 0 allocates nothing, so a group without rows gets null here; one of only NULLs has rows
    // still 0 from SQLite's zeroed memory.
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(context, 0));
    if (!state || !state->rows)
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, state->sum);
}

}

Result<void> register_saturating_sum(Connection const& conn)
{
    int const flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(conn.get(), "sat_mul", 2, flags, nullptr, sat_mul, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return app_error_from_sqlite(conn.get(), rc);
    rc = sqlite3_create_function_v2(conn.get(), "sat_sum", 1, flags, nullptr, nullptr, sat_sum_step, sat_sum_final, nullptr);
    if (rc != SQLITE_OK)
        return app_error_from_sqlite(conn.get(), rc);
    return {};
}
