// Records one expense. No command changes or deletes an expense afterwards.
#include "today/today_commands.h"
#include "today/today_messages.h"

#include "contract/record_rows.h"
#include "lib/text.h"
#include "today/today_selects.h"

#include <array>

namespace limits {
// Leaves room for the day's SUM in 64 bits: 9,223 expenses of this size still fit.
inline constexpr int64_t expense_amount_max = 1'000'000'000'000'000;
inline constexpr size_t expense_description_chars = 500;
}

namespace {

// Compared byte for byte and stored as they stand, so "Rent" is refused.
constexpr std::array<std::string_view, 5> expense_categories = {"purchase", "utilities", "shipping", "rent", "other"};

bool is_expense_category(std::string_view text)
{
    for (std::string_view category : expense_categories)
        if (text == category)
            return true;
    return false;
}

}

Result<Expense> today_expense_create(Database const& db, CreateExpenseInput const& input)
{
    if (input.amount < 1 || input.amount > limits::expense_amount_max)
        return validation(today_messages::expense_amount_invalid);
    if (!is_expense_category(input.category))
        return validation(today_messages::expense_category_invalid);
    std::string description = clean_text(input.description, limits::expense_description_chars);
    // Tested after cleaning, on the very text that is stored, so input that cleaning reduces to
    // nothing is refused.
    if (description.empty())
        return validation(today_messages::expense_description_required);
    // Comes after the input checks, so a wrong input gets its own message, and before the database
    // is opened.
    TRY(check_update_guard(db));

    Connection conn = TRY(open_connection(db.database_path));  // declared first, so it closes last
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    Statement insert = TRY(Statement::prepare(conn.get(), "INSERT INTO expenses(amount, category, description) VALUES (?1, ?2, ?3)"));
    TRY(insert.bind_all(input.amount, input.category, description));
    TRY(insert.exec());
    // Reads the row back for the values the table itself fills in, id and created_at. The last row
    // id belongs to this connection, so another writer cannot change it.
    auto read = TRY(record_by_id<Expense>(conn.get(), today_selects::expense_by_id, conn.last_insert_rowid()));
    if (!read)
        return internal("Query returned no rows");
    Expense stored = *read;
    // The record is already complete, so nothing can fail once the expense is committed.
    TRY(tx.commit());
    return stored;
}
