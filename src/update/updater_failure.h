// File-system failures of the self-updater's download and install, as the
// owner reads them. The page shows the text, and a failed install stores it
// in the update journal and the history: so it is Vietnamese only. The
// system's own wording (English) goes to standard error alone.
#pragma once

#include "lib/error.h"

// Internal: `step_template` with its {} filled by the Vietnamese reason of
// `cause` (io_error_reason). Writes one line to standard error with that
// text and the cause's own message.
AppError updater_file_failure(char const* step_template, AppError const& cause);

// The same for a system call that has just set errno.
AppError updater_errno_failure(char const* step_template);
