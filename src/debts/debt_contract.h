// The records and inputs of the two debt books: plain values described by
// their field tables (contract/fields.h). A command builds a record and the
// reply step writes it once as JSON (contract/encode.h); an input (`input` or
// `filter`, named by its `argument_key`) is decoded from the page's JSON by
// shape only (contract/decode.h): every trim, limit, range and allowed word is
// the receiving command's to apply.
#pragma once

#include "contract/fields.h"

#include <cstdint>
#include <string>
#include <string_view>

// Records

struct DebtAccount {
    int64_t id = 0;
    // A literal that the selection adds from the book, not a stored column.
    std::string party_kind;
    std::string name;
    std::string phone;
    int64_t balance = 0;
    std::string note;
    // The newest ledger entry's created_at, or the account's own when it has no entries, so a new
    // account still has a time to sort by.
    std::string last_transaction_at;

    static constexpr auto fields()
    {
        using T = DebtAccount;
        // The strings are the keys of the page's JSON, so renaming one changes the contract with
        // the page, while renaming a member does not. A field added here also needs a column in
        // debt_account_selection.
        return field_table("DebtAccount", field<&T::id>("id"), field<&T::party_kind>("partyKind"),
                           field<&T::name>("name"), field<&T::phone>("phone"), field<&T::balance>("balance"),
                           field<&T::note>("note"), field<&T::last_transaction_at>("lastTransactionAt"));
    }
};

struct DebtTransaction {
    // The two books keep their entries in separate tables, so an id identifies an entry only
    // together with party_kind.
    int64_t id = 0;
    std::string party_kind;
    int64_t account_id = 0;
    std::string transaction_type;
    // For adjustments this is a positive size without a sign; transaction_type tells whether the
    // balance rose or fell.
    int64_t amount = 0;
    int64_t balance_after = 0;
    std::string note;
    // Code of the linked sale or receipt; empty for entries recorded without a document, such as
    // adjustments.
    std::string reference_code;
    std::string created_at;

    static constexpr auto fields()
    {
        using T = DebtTransaction;
        return field_table("DebtTransaction", field<&T::id>("id"), field<&T::party_kind>("partyKind"),
                           field<&T::account_id>("accountId"), field<&T::transaction_type>("transactionType"),
                           field<&T::amount>("amount"), field<&T::balance_after>("balanceAfter"),
                           field<&T::note>("note"), field<&T::reference_code>("referenceCode"),
                           field<&T::created_at>("createdAt"));
    }
};

// Inputs

struct DebtAccountFilter {
    static constexpr std::string_view argument_key = "filter";
    std::string party_kind;
    // debt_accounts_list drops NUL, trims the text and cuts it when too long, rather than refusing
    // it.
    std::string keyword;

    static constexpr auto fields()
    {
        using T = DebtAccountFilter;
        return field_table("DebtAccountFilter", field<&T::party_kind>("partyKind"), field<&T::keyword>("keyword"));
    }
};

struct CreateDebtAccountInput {
    static constexpr std::string_view argument_key = "input";
    std::string party_kind;
    std::string name;
    // May be empty. For a customer it is part of the duplicate check, so the same name with
    // another phone can open a second account; for a supplier the name key alone decides.
    std::string phone;
    std::string note;

    static constexpr auto fields()
    {
        using T = CreateDebtAccountInput;
        return field_table("CreateDebtAccountInput", field<&T::party_kind>("partyKind"), field<&T::name>("name"),
                           field<&T::phone>("phone"), field<&T::note>("note"));
    }
};

struct DebtHistoryFilter {
    static constexpr std::string_view argument_key = "filter";
    std::string party_kind;
    int64_t account_id = 0;

    static constexpr auto fields()
    {
        using T = DebtHistoryFilter;
        return field_table("DebtHistoryFilter", field<&T::party_kind>("partyKind"), field<&T::account_id>("accountId"));
    }
};

struct RecordDebtTransactionInput {
    static constexpr std::string_view argument_key = "input";
    std::string party_kind;
    int64_t account_id = 0;
    // parse_debt_operation knows two words, payment and add_debt; corrections go through
    // AdjustDebtBalanceInput instead.
    std::string operation;
    int64_t amount = 0;
    std::string note;

    static constexpr auto fields()
    {
        using T = RecordDebtTransactionInput;
        return field_table("RecordDebtTransactionInput", field<&T::party_kind>("partyKind"),
                           field<&T::account_id>("accountId"), field<&T::operation>("operation"),
                           field<&T::amount>("amount"), field<&T::note>("note"));
    }
};

struct AdjustDebtBalanceInput {
    static constexpr std::string_view argument_key = "input";
    std::string party_kind;
    int64_t account_id = 0;
    // The corrected balance itself, not a difference: 0 sent for an account at 120 records a
    // decrease of 120. Accepted from 0 to limits::debt_balance_max, and refused when it equals the
    // stored balance.
    int64_t new_balance = 0;
    // Must not be empty after trimming; it is stored as the note of the ledger entry.
    std::string reason;

    static constexpr auto fields()
    {
        using T = AdjustDebtBalanceInput;
        return field_table("AdjustDebtBalanceInput", field<&T::party_kind>("partyKind"),
                           field<&T::account_id>("accountId"), field<&T::new_balance>("newBalance"),
                           field<&T::reason>("reason"));
    }
};
