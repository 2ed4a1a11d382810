#include "contract/record_rows.h"
#include "db/connection.h"
#include "db/rows.h"
#include "debts/debt_book.h"
#include "debts/debt_commands.h"
#include "lib/like_pattern.h"
#include "lib/text.h"

// The accounts of one book whose name, phone or note contains the keyword
// (ASCII letters in any case): those still owing first, then by latest
// activity, newest first. Settled accounts stay in the list.
//
// The keyword is cut, as the histories cut theirs, to the longest field it
// is matched against (the note): SQLite refuses a LIKE pattern of 50,000
// bytes or more.
namespace {
constexpr size_t keyword_chars = limits::debt_note_chars;
}

Result<std::vector<DebtAccount>> debt_accounts_list(Database const& db, DebtAccountFilter const& filter)
{
    DebtBook const& book = debt_book(TRY(parse_party_kind(filter.party_kind)));
    std::string pattern = like_contains_pattern(take_chars(trim_white_space(without_nul(filter.keyword)), keyword_chars));

    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(), debt_account_selection(book)
        + "WHERE a.name LIKE ?1 ESCAPE '\\' COLLATE NOCASE OR a.phone LIKE ?1 ESCAPE '\\' COLLATE NOCASE "
          "OR a.note LIKE ?1 ESCAPE '\\' COLLATE NOCASE "
          "ORDER BY a.balance > 0 DESC, last_transaction_at DESC, a.id DESC"));
    TRY(query.bind(1, std::string_view(pattern)));
    return query_rows(query, record_from_row<DebtAccount>);
}
