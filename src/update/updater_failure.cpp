/*
 * Turns a failed file step into an error for the owner, keeping the cause's own message for
 * standard error; the errno form wraps the code and takes the same path.
 */
#include "update/updater_failure.h"

#include "lib/message_template.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

AppError updater_file_failure(char const* step_template, AppError const& cause)
{
    AppError failure = internal(fill_template(step_template, {io_error_reason(cause)}));
    // Only the text went into the new error, so the system code is carried over separately.
    failure.os_error = cause.os_error;
    // One write, so the line stays whole among the worker threads' output.
    std::string line = "Update file failure: " + failure.message + " (" + cause.message + ")\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return failure;
}

// Call it straight after the failing call, since another call may overwrite errno.
AppError updater_errno_failure(char const* step_template)
{
    return updater_file_failure(step_template, app_error_from_io(std::error_code(errno, std::system_category())));
}
