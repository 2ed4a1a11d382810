// The one door between the page and the program's commands.
#pragma once

#include "app/app_state.h"
#include "contract/reply.h"
#include "lib/app_handle.h"

#include <optional>
#include <string_view>
#include <vector>

namespace dispatcher_messages {
inline constexpr char const* nul_character = "invalid call: the command name or its arguments contain a NUL character";
inline constexpr char const* out_of_memory = "Không đủ bộ nhớ để xử lý yêu cầu này.";
// A byte array sent beside the text whose mark the text does not hold in its place.
inline constexpr char const* unused_byte_arrays = "invalid call: a byte array sent beside the arguments is not marked in them";
}

// None when the name is not one of the program's commands; the shell then
// answers the refusal "Command {} not found" (see command_not_found_reply).
std::optional<CommandReply> dispatch_command(CommandCall const& call, AppState const& state, AppHandle const& app);

CommandReply command_not_found_reply(std::string_view name);

// Every name in the command table, in table order (for tests that cover
// each command).
std::vector<std::string_view> command_names();
