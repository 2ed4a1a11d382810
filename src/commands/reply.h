// The reply step: a command's outcome becomes the one reply of its call.
#pragma once

#include "commands/dispatcher.h"
#include "commands/encode.h"
#include "lib/error.h"

#include <string>
#include <string_view>
#include <vector>

// A refusal of the dispatcher or the shell: the text as a JSON string.
CommandReply refusal_reply(std::string_view text);

CommandReply reply_from_encoded(Result<std::string> encoded);

template<typename T>
CommandReply reply_with_record(Result<T> outcome)
{
    if (outcome.is_error())
        return {false, app_error_to_reply(outcome.release_error())};
    return reply_from_encoded(value_to_json(outcome.value()));
}

// A command without a value answers null.
inline CommandReply reply_with_record(Result<void> outcome)
{
    if (outcome.is_error())
        return {false, app_error_to_reply(outcome.release_error())};
    return {true, "null"};
}

template<typename T>
CommandReply reply_with_list(Result<std::vector<T>> outcome)
{
    if (outcome.is_error())
        return {false, app_error_to_reply(outcome.release_error())};
    return reply_from_encoded(list_to_json(outcome.value()));
}
