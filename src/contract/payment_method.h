// How a sale is paid, and the one word for each way: the word the page
// sends, the sales tables store (their CHECK admits only these three) and
// the reports read back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class PaymentMethod : uint8_t { Cash, Transfer, Debt };

constexpr std::string_view payment_method_word(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::Cash: return "cash";
    case PaymentMethod::Transfer: return "transfer";
    case PaymentMethod::Debt: return "debt";
    }
    return "cash";  // not reached: the switch names every method
}

// Exactly one of the words: no trimming, case counts. Compared as
// literals, so a report over many orders tells them apart cheaply.
constexpr std::optional<PaymentMethod> payment_method_of(std::string_view word)
{
    if (word == "cash")
        return PaymentMethod::Cash;
    if (word == "transfer")
        return PaymentMethod::Transfer;
    if (word == "debt")
        return PaymentMethod::Debt;
    return std::nullopt;
}

// The two directions name the same words.
static_assert(payment_method_of(payment_method_word(PaymentMethod::Cash)) == PaymentMethod::Cash);
static_assert(payment_method_of(payment_method_word(PaymentMethod::Transfer)) == PaymentMethod::Transfer);
static_assert(payment_method_of(payment_method_word(PaymentMethod::Debt)) == PaymentMethod::Debt);
