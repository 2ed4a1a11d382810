// A payment (the balance goes down) or a debt added by hand (up), as one
// balance change with its ledger entry; see debt_balance_change.h.
#include "debts/debt_balance_change.h"
#include "debts/debt_commands.h"
#include "debts/debt_messages.h"
#include "lib/message_template.h"

Result<DebtTransaction> debt_transaction_record(Database const& db, RecordDebtTransactionInput const& input)
{
    DebtBook const& book = debt_book(TRY(parse_party_kind(input.party_kind)));
    DebtOperation const operation = TRY(parse_debt_operation(input.operation));
    if (input.amount < 1 || input.amount > limits::debt_balance_max)
        return validation(debt_messages::amount_invalid);
    std::string note = TRY(check_max_chars(input.note, debt_messages::note_label, limits::debt_note_chars));

    int64_t const amount = input.amount;
    return change_debt_balance(db, book, input.account_id, note, [&](int64_t old_balance) -> Result<BalanceChange> {
        if (operation == DebtOperation::Payment) {
            if (amount > old_balance)
                return validation(fill_template(debt_messages::payment_above_balance_template, {std::to_string(old_balance)}));
            return BalanceChange{old_balance - amount, "payment", amount};
        }
        // Both are at most 10^15, so the sum cannot overflow.
        if (old_balance + amount > limits::debt_balance_max)
            return validation(debt_messages::balance_after_too_large);
        return BalanceChange{old_balance + amount, "manual_debt", amount};
    });
}
