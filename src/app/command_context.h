// How a command table line takes its arguments: each parameter type of the
// command body says where its value comes from, so a line is only the
// command's name and its body.
//   Database const&    the registered Database (never read from the JSON)
//   AppHandle const&   the application handle (never read, never refused)
//   Argument<Key, T>   a text or an integer under its key (contract/arguments.h)
//   a KeyedInput       an input type under its `argument_key`
// Arguments are taken in the body's order; the first refusal ends the call
// before the body runs. The reply's kind follows from the body's result type.
// The same parameter types describe the command for the page's contract
// check (`describe`, contract/shape.h).
#pragma once

#include "app/app_state.h"
#include "contract/arguments.h"
#include "contract/decode.h"
#include "contract/reply.h"
#include "contract/shape.h"
#include "lib/app_handle.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class CommandContext {
public:
    CommandContext(std::string_view name, AppState const& state, AppHandle const& app, CommandArguments args)
        : m_name(name), m_state(state), m_app(app), m_args(args)
    {
    }

    std::string_view name() const { return m_name; }

    // The registered Database; never read from the JSON.
    DecodedArgument<std::shared_ptr<Database const>> database() const;
    AppHandle const& app() const { return m_app; }

    template<typename T>
    DecodedArgument<T> decode(std::string_view key) const
    {
        return decode_argument<T>(m_name, key, m_args);
    }

private:
    std::string_view m_name;
    AppState const& m_state;
    AppHandle const& m_app;
    CommandArguments m_args;
};

std::string state_not_managed_text(std::string_view key, std::string_view command);

namespace command_detail {

// One parameter kind (by value or by const reference alike): `Held` is what
// is taken before the body runs, `pass` hands it to the body.
template<typename Param>
struct Taker;

template<>
struct Taker<Database> {
    using Held = std::shared_ptr<Database const>;
    static DecodedArgument<Held> take(CommandContext const& c) { return c.database(); }
    static Database const& pass(Held const& held) { return *held; }
    static void describe(std::vector<FieldShape>&, RecordShapes&) {}
};

template<>
struct Taker<AppHandle> {
    using Held = AppHandle const*;
    static DecodedArgument<Held> take(CommandContext const& c) { return {&c.app(), {}}; }
    static AppHandle const& pass(Held held) { return *held; }
    static void describe(std::vector<FieldShape>&, RecordShapes&) {}
};

template<ArgumentKey Key, typename T>
struct Taker<Argument<Key, T>> {
    using Held = T;
    static DecodedArgument<Held> take(CommandContext const& c) { return c.decode<T>(Argument<Key, T>::key); }
    static Argument<Key, T> pass(Held& held) { return Argument<Key, T>(std::move(held)); }
    static void describe(std::vector<FieldShape>& arguments, RecordShapes& records)
    {
        arguments.push_back({std::string(Argument<Key, T>::key), shape_of<T>(records)});
    }
};

template<typename Input>
    requires KeyedInput<Input>
struct Taker<Input> {
    using Held = Input;
    static DecodedArgument<Held> take(CommandContext const& c) { return c.decode<Input>(Input::argument_key); }
    static Input const& pass(Held const& held) { return held; }
    static void describe(std::vector<FieldShape>& arguments, RecordShapes& records)
    {
        arguments.push_back({std::string(Input::argument_key), shape_of<Input>(records)});
    }
};

template<typename Param>
using TakerOf = Taker<std::remove_cvref_t<Param>>;

template<typename R, typename... Params>
CommandReply serve_body(CommandContext const& c, R (*body)(Params...))
{
    std::tuple<std::optional<typename TakerOf<Params>::Held>...> held;
    std::string refusal;
    auto take_one = [&]<size_t I>(std::integral_constant<size_t, I>) {
        using Param = std::tuple_element_t<I, std::tuple<Params...>>;
        auto taken = TakerOf<Param>::take(c);
        if (!taken.value) {
            refusal = std::move(taken.refusal);
            return false;
        }
        std::get<I>(held) = std::move(*taken.value);
        return true;
    };
    bool const all_taken = [&]<size_t... I>(std::index_sequence<I...>) {
        return (take_one(std::integral_constant<size_t, I> {}) && ...);  // stops at the first refusal
    }(std::index_sequence_for<Params...> {});
    if (!all_taken)
        return refusal_reply(refusal);
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return reply_with(body(TakerOf<Params>::pass(*std::get<I>(held))...));
    }(std::index_sequence_for<Params...> {});
}

template<typename>
struct ResultValue;
template<typename T>
struct ResultValue<Result<T>> {
    using Type = T;
};

template<typename R, typename... Params>
CommandShape describe_body(RecordShapes& records, R (*)(Params...))
{
    CommandShape shape;
    (TakerOf<Params>::describe(shape.arguments, records), ...);
    shape.result = shape_of<typename ResultValue<R>::Type>(records);
    return shape;
}

template<auto Body>
CommandReply serve_call(CommandContext const& c)
{
    return serve_body(c, Body);
}

template<auto Body>
CommandShape describe_call(RecordShapes& records)
{
    return describe_body(records, Body);
}

}

// One table line's body: how it serves a call, and what it takes and
// answers as the page sees it.
struct CommandServing {
    CommandReply (*serve)(CommandContext const&);
    CommandShape (*describe)(RecordShapes&);
};

template<auto Body>
inline constexpr CommandServing serve {&command_detail::serve_call<Body>, &command_detail::describe_call<Body>};
