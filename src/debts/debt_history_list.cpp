#include "contract/record_rows.h"
#include "db/connection.h"
#include "db/rows.h"
#include "debts/debt_book.h"
#include "debts/debt_commands.h"
#include "debts/debt_messages.h"

// The ledger of one account, newest first; entries of one time stamp by id,
// highest first. An account of the other book is not found.
Result<std::vector<DebtTransaction>> debt_history_list(Database const& db, DebtHistoryFilter const& filter)
{
    DebtBook const& book = debt_book(TRY(parse_party_kind(filter.party_kind)));
    if (filter.account_id < 1)
        return validation(debt_messages::account_id_invalid);

    Connection conn = TRY(open_connection(db.database_path));
    TRY(read_debt_account(conn, book, filter.account_id));
    Statement query = TRY(Statement::prepare(conn.get(),
        book_sql({debt_transaction_selection(book), "WHERE t.", book.account_column, " = ?1 ORDER BY t.created_at DESC, t.id DESC"})));
    TRY(query.bind(1, filter.account_id));
    return query_rows(query, record_from_row<DebtTransaction>);
}
