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

#include <cstdint>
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
    // `reply_arrays`: set for a framed call, whose reply's byte arrays go there.
    CommandContext(std::string_view name, AppState const& state, AppHandle const& app, CommandArguments args,
                   MarkedArrays* reply_arrays = nullptr)
        : m_name(name), m_state(state), m_app(app), m_args(args), m_reply_arrays(reply_arrays)
    {
    }

    MarkedArrays* reply_arrays() const { return m_reply_arrays; }

    std::string_view name() const { return m_name; }

    // The registered Database; never read from the JSON.
    Result<std::shared_ptr<Database const>, Refusal> database() const;
    AppHandle const& app() const { return m_app; }

    template<typename T>
    Result<T, Refusal> decode(std::string_view key) const
    {
        return decode_argument<T>(m_name, key, m_args);
    }

private:
    std::string_view m_name;
    AppState const& m_state;
    AppHandle const& m_app;
    CommandArguments m_args;
    MarkedArrays* m_reply_arrays;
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
    static Result<Held, Refusal> take(CommandContext const& c) { return c.database(); }
    static Database const& pass(Held const& held) { return *held; }
    static void describe(std::vector<FieldShape>&, RecordShapes&) {}
};

template<>
struct Taker<AppHandle> {
    using Held = AppHandle const*;
    static Result<Held, Refusal> take(CommandContext const& c) { return &c.app(); }
    static AppHandle const& pass(Held held) { return *held; }
    static void describe(std::vector<FieldShape>&, RecordShapes&) {}
};

template<ArgumentKey Key, typename T>
struct Taker<Argument<Key, T>> {
    using Held = T;
    static Result<Held, Refusal> take(CommandContext const& c) { return c.decode<T>(Argument<Key, T>::key); }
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
    static Result<Held, Refusal> take(CommandContext const& c) { return c.decode<Input>(Input::argument_key); }
    static Input const& pass(Held const& held) { return held; }
    static void describe(std::vector<FieldShape>& arguments, RecordShapes& records)
    {
        arguments.push_back({std::string(Input::argument_key), shape_of<Input>(records)});
    }
};

template<typename Param>
using TakerOf = Taker<std::remove_cvref_t<Param>>;

// Takes the body's parameters from the I-th on, each after the one before,
// then runs the body with all of them: the first refusal ends the call.
template<size_t I, typename R, typename... Params, typename... Taken>
Result<CommandReply, Refusal> take_and_run(CommandContext const& c, R (*body)(Params...), Taken&... taken)
{
    if constexpr (I == sizeof...(Params)) {
        auto outcome = body(TakerOf<Params>::pass(taken)...);
        // Only the reply's own encoding puts its byte arrays beside the text.
        return reply_with(std::move(outcome), c.reply_arrays());
    } else {
        using Param = std::tuple_element_t<I, std::tuple<Params...>>;
        typename TakerOf<Param>::Held held = TRY(TakerOf<Param>::take(c));
        return take_and_run<I + 1>(c, body, taken..., held);
    }
}

template<typename R, typename... Params>
CommandReply serve_body(CommandContext const& c, R (*body)(Params...))
{
    auto reply = take_and_run<0>(c, body);
    if (reply.is_error())
        return refusal_reply(reply.error().text);
    return reply.release_value();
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
