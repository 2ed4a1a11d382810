// The plain arguments of the commands, each typed with the key the page
// sends it under, so that a command body's signature alone tells the
// dispatcher what to decode: `Result<std::string> unit_create(Database const&,
// NameArg name)` takes the text under "name". Structured arguments carry
// their key on the input type itself (`argument_key`, "input" or "filter").
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// A string literal usable as a template argument.
template<size_t N>
struct ArgumentKey {
    char text[N];
    constexpr ArgumentKey(char const (&literal)[N]) { std::copy_n(literal, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

template<ArgumentKey Key, typename T>
struct Argument {
    using value_type = T;
    static constexpr std::string_view key = Key.view();
    T value {};

    Argument() = default;
    // Callers and tests pass the plain value: unit_create(db, "Hộp").
    template<typename U>
        requires std::constructible_from<T, U&&>
    Argument(U&& plain) : value(std::forward<U>(plain))
    {
    }
};

using NameArg = Argument<"name", std::string>;
using ImageIdArg = Argument<"imageId", int64_t>;
using DraftIdArg = Argument<"draftId", std::string>;
using OrderIdArg = Argument<"orderId", int64_t>;
using ReceiptIdArg = Argument<"receiptId", int64_t>;
using TargetVersionArg = Argument<"targetVersion", std::string>;
using ErrorMessageArg = Argument<"errorMessage", std::string>;

// An input type that names its own key.
template<typename T>
concept KeyedInput = requires {
    { T::argument_key } -> std::convertible_to<std::string_view>;
};
