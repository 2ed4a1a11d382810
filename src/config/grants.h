// What the page may call of the shell's own services, and the gate that
// refuses everything else before it runs.
#pragma once

#include "lib/error.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Service operations travel as "shell.<service>.<operation>"; every other
// name is one of the program's commands.
inline constexpr std::string_view service_prefix = "shell.";

enum class CallContext { Local, Remote };  // Local: a page served by the asset scheme

struct GrantEntry {
    std::string_view operation;
    CallContext context;
    std::string_view window;  // matched exactly against the calling window's label
};

std::span<GrantEntry const> grant_table();

// The call may go on, or the refusal that the page receives.
Result<void, Refusal> pass_gate(std::string_view name, CallContext context, std::string_view window_label);

std::string not_allowed_text(std::string_view name);
