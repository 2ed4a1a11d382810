// The one door between the page and the program's commands.
#pragma once

#include "lib/app_state.h"

#include <optional>
#include <string>
#include <string_view>

struct CommandCall {
    std::string_view name;
    // The argument object's exact JSON text; none when the page sent raw bytes.
    std::optional<std::string_view> args_json;
};

// One reply per call. ok: `json` is the success value's JSON text. Not ok:
// `json` is the failure value: the error object of a command's AppError, or
// a JSON string for a refusal by the dispatcher or the shell.
struct CommandReply {
    bool ok;
    std::string json;
};

// None when the name is not one of the program's commands; the shell then
// answers the refusal "Command {} not found" (see command_not_found_reply).
std::optional<CommandReply> dispatch_command(CommandCall const& call, AppState const& state, AppHandle const& app);

CommandReply command_not_found_reply(std::string_view name);
