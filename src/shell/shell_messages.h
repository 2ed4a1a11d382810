// The window's own refusals: the Vietnamese one the page shows, and the
// English ones of a call the page was never meant to make. The page and the
// tests read them: change none without a reason.
#pragma once

namespace shell_messages {
// A backup path that is not a backup file of this database's folder.
inline constexpr char const* file_path_invalid = "Đường dẫn tệp không hợp lệ.";

// {} is the operation's name.
inline constexpr char const* args_not_object_template = "invalid args for {}: expected a JSON object";
inline constexpr char const* operation_not_provided_template = "Operation {} is not provided by this shell";
inline constexpr char const* reveal_paths_invalid = "invalid args for shell.opener.reveal: expected paths with one path";
inline constexpr char const* listen_event_missing = "invalid args for shell.event.listen: missing event";
inline constexpr char const* unlisten_id_missing = "invalid args for shell.event.unlisten: missing eventId";
// {} is the label, the address, the program's path.
inline constexpr char const* window_not_found_template = "window not found: {}";
inline constexpr char const* open_url_refused_template = "Not allowed to open url {}";
inline constexpr char const* restart_failed_template = "restart failed: cannot run {}";
}
