// What the page may call of the shell's own services, and the gate that
// refuses everything else before it runs.
#pragma once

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

// None: the call may go on. Otherwise the refusal text that the page receives.
std::optional<std::string> gate_refusal(std::string_view name, CallContext context, std::string_view window_label);

std::string not_allowed_text(std::string_view name);
