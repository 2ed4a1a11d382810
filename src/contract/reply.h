// The call and its one reply, and the reply step: a command's outcome
// becomes the reply of its call.
#pragma once

#include "contract/byte_arrays.h"
#include "contract/encode.h"
#include "lib/error.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct CommandCall {
    std::string_view name;
    // The argument object's exact JSON text; none when a script message's
    // `args` is no string, or a framed call's caller is not ours.
    std::optional<std::string_view> args_json;
    // Set for a framed call, whose byte arrays cross beside the texts both
    // ways (contract/byte_arrays.h); none: every array is JSON.
    FramedArrays* framed = nullptr;
};

// One reply per call. ok: `json` is the success value's JSON text. Not ok:
// `json` is the failure value: the error object of a command's AppError, or
// a JSON string for a refusal by the dispatcher or the shell.
struct CommandReply {
    bool ok;
    std::string json;
};

// The compact JSON text {"code":...,"message":...} with which a failed
// command call is answered. Writes the internal-error line for Internal.
// Never fails: a byte that is not UTF-8 becomes U+FFFD.
std::string app_error_to_reply(AppError error);

// A refusal of the dispatcher or the shell: the text as a JSON string.
CommandReply refusal_reply(std::string_view text);

CommandReply reply_from_encoded(Result<std::string> encoded);

// The reply's kind follows from the result's type: nothing answers null, a
// list its array, a JsonList its text as it stands, any other value its
// record's object. With `marked` (a framed call's reply), the value's byte
// arrays go there and the text holds their marks.
template<typename T>
CommandReply reply_with(Result<T> outcome, MarkedArrays* marked = nullptr)
{
    if (outcome.is_error())
        return {false, app_error_to_reply(outcome.release_error())};
    if constexpr (std::is_void_v<T>)
        return {true, "null"};
    else if constexpr (std::is_base_of_v<JsonText, T>)
        return {true, std::move(outcome.value().json)};
    else
        return reply_from_encoded(value_to_json(outcome.value(), marked));
}
