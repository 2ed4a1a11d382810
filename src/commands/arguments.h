// The argument extractors of the dispatcher: each takes one argument of a
// call, or answers the refusal text that ends the call before the command runs.
#pragma once

#include "commands/decode.h"
#include "commands/dispatcher.h"
#include "commands/reply.h"
#include "lib/app_state.h"

#include <memory>
#include <string_view>

class CommandContext {
public:
    CommandContext(std::string_view name, AppState const& state, AppHandle const& app, CommandArguments args)
        : m_name(name), m_state(state), m_app(app), m_args(args)
    {
    }

    std::string_view name() const { return m_name; }

    // The registered Database; never read from the JSON.
    DecodedArgument<std::shared_ptr<Database const>> database() const;
    // The application handle; never read from the JSON, never refused.
    AppHandle const& app() const { return m_app; }

    // A text, an integer or an input record under the key.
    DecodedArgument<std::string> text(std::string_view key) const { return decode_argument<std::string>(m_name, key, m_args); }
    DecodedArgument<int64_t> integer(std::string_view key) const { return decode_argument<int64_t>(m_name, key, m_args); }
    template<typename Input>
    DecodedArgument<Input> input(std::string_view key) const
    {
        return decode_argument<Input>(m_name, key, m_args);
    }

private:
    std::string_view m_name;
    AppState const& m_state;
    AppHandle const& m_app;
    CommandArguments m_args;
};

std::string state_not_managed_text(std::string_view key, std::string_view command);

// Yields the argument, or returns the refusal reply from the command's line.
#define TAKE(expression)                                  \
    ({                                                    \
        auto taken_ = (expression);                       \
        if (!taken_.value)                                \
            return refusal_reply(taken_.refusal);         \
        std::move(*taken_.value);                         \
    })
