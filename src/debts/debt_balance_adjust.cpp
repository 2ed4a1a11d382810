// Sets a balance to a corrected value with a reason, as one balance change
// with its ledger entry; see debt_balance_change.h.
#include "debts/debt_balance_change.h"
#include "debts/debt_commands.h"
#include "debts/debt_messages.h"

Result<DebtTransaction> debt_balance_adjust(Database const& db, AdjustDebtBalanceInput const& input)
{
    DebtBook const& book = debt_book(TRY(parse_party_kind(input.party_kind)));
    // Zero is allowed, since it settles the account; the upper limit itself is accepted too.
    if (input.new_balance < 0 || input.new_balance > limits::debt_balance_max)
        return validation(debt_messages::new_balance_invalid);
    std::string reason = TRY(check_required_text(input.reason, debt_messages::adjustment_reason_label, limits::debt_note_chars));

    int64_t const target = input.new_balance;
    // The comparison runs inside the write transaction, on the balance just read there, so an
    // unchanged target is refused before anything is written.
    return change_debt_balance(db, book, input.account_id, reason, [&](int64_t old_balance) -> Result<BalanceChange> {
        if (target == old_balance)
            return validation(debt_messages::new_balance_unchanged);
        if (target > old_balance)
            return BalanceChange{target, "adjustment_increase", target - old_balance};
        // The amount stays positive and the type carries the direction: 500 corrected to 300 gives
        // adjustment_decrease with amount 200.
        return BalanceChange{target, "adjustment_decrease", old_balance - target};
    });
}
