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

// Exactly one of the words: no trimming, case counts.
constexpr std::optional<PaymentMethod> payment_method_of(std::string_view word)
{
    for (PaymentMethod method : {PaymentMethod::Cash, PaymentMethod::Transfer, PaymentMethod::Debt}) {
        if (word == payment_method_word(method))
            return method;
    }
    return std::nullopt;
}
