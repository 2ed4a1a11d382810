// How a command table line takes its arguments: each parameter type of the
// command body says where its value comes from, so a line is only the
// command's name and its body.
//   Database const&    the registered Database (never read from the JSON)
//   AppHandle const&   the application handle (never read, never refused)
//   Argument<Key, T>   a text or an integer under its key (contract/arguments.h)
//   a KeyedInput       an input type under its `argument_key`
// Arguments are taken in the body's order; the first refusal ends the call
// before the body runs. The reply's kind follows from the body's result type.
#pragma once

#include "app/app_state.h"
#include "contract/arguments.h"
#include "contract/decode.h"
#include "contract/reply.h"
#include "lib/app_handle.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

class CommandContext {
public:
    CommandContext(std::string_view name, AppState const& state, AppHandle const& app, CommandArguments args)
        : m_name(name), m_state(state), m_app(app), m_args(args)
    {
    }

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
};

template<>
struct Taker<AppHandle> {
    using Held = AppHandle const*;
    static Result<Held, Refusal> take(CommandContext const& c) { return &c.app(); }
    static AppHandle const& pass(Held held) { return *held; }
};

template<ArgumentKey Key, typename T>
struct Taker<Argument<Key, T>> {
    using Held = T;
    static Result<Held, Refusal> take(CommandContext const& c) { return c.decode<T>(Argument<Key, T>::key); }
    static Argument<Key, T> pass(Held& held) { return Argument<Key, T>(std::move(held)); }
};

template<typename Input>
    requires KeyedInput<Input>
struct Taker<Input> {
    using Held = Input;
    static Result<Held, Refusal> take(CommandContext const& c) { return c.decode<Input>(Input::argument_key); }
    static Input const& pass(Held const& held) { return held; }
};

template<typename Param>
using TakerOf = Taker<std::remove_cvref_t<Param>>;

// Takes the body's parameters from the I-th on, each after the one before,
// then runs the body with all of them: the first refusal ends the call.
template<size_t I, typename R, typename... Params, typename... Taken>
Result<CommandReply, Refusal> take_and_run(CommandContext const& c, R (*body)(Params...), Taken&... taken)
{
    if constexpr (I == sizeof...(Params)) {
        return reply_with(body(TakerOf<Params>::pass(taken)...));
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

}

// The serving function of one table line.
template<auto Body>
CommandReply serve(CommandContext const& c)
{
    return command_detail::serve_body(c, Body);
}
