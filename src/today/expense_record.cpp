#include "today/today_commands.h"

#include "db/rows.h"

Result<Expense> expense_from_row(Statement const& row)
{
    Expense expense;
    expense.id = TRY(row.integer(0));
    expense.amount = TRY(row.integer(1));
    expense.category = TRY(row.text(2));
    expense.description = TRY(row.text(3));
    expense.created_at = TRY(row.text(4));
    return expense;
}

Result<std::vector<Expense>> list_today_expenses(Connection const& conn, std::string_view day)
{
    auto prepared = Statement::prepare(conn.get(), "SELECT id, amount, category, description, created_at FROM expenses\n"
                                                   "         WHERE substr(created_at, 1, 10) = ?1\n"
                                                   "           AND created_at >= ?1 AND created_at < ?1 || char(1114111)\n"
                                                   "         ORDER BY created_at DESC, id DESC LIMIT 20");
    if (prepared.is_error())
        return internal(prepared.error().message);
    Statement query = prepared.release_value();
    if (auto bound = query.bind(1, day); bound.is_error())
        return internal(bound.error().message);
    return query_rows(query, expense_from_row);
}
