// The one door between the page and the program's commands.
#pragma once

#include "app/app_messages.h"
#include "app/app_state.h"
#include "contract/reply.h"
#include "contract/shape.h"
#include "lib/app_handle.h"

#include <optional>
#include <string_view>
#include <vector>

// None when the name is not one of the program's commands; the shell then
// answers the refusal "Command {} not found" (see command_not_found_reply).
std::optional<CommandReply> dispatch_command(CommandCall const& call, AppState const& state, AppHandle const& app);

CommandReply command_not_found_reply(std::string_view name);

// Every name in the command table, in table order (for tests that cover
// each command).
std::vector<std::string_view> command_names();

struct CommandContract {
    std::string_view name;
    CommandShape shape;
};

// Every command's arguments and result in table order; `records` gets each
// record and input they name (the page's declarations are checked against
// them: tools/contract-types.cpp).
std::vector<CommandContract> command_contracts(RecordShapes& records);
