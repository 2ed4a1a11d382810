// The GTK 3 + WebKitGTK window: its view, its signals and its life; the
// crossings it serves are the script bridge, the framed calls and the asset
// scheme beside it (script_bridge.h, framed_calls.h, asset_scheme.h).
#pragma once

#include "config/app_description.h"

struct ShellOptions {
    // "--automation" on the command line, which the end-to-end harness
    // passes to WebKitWebDriver in its capabilities. Never on otherwise.
    bool automation = false;
    int argc = 0;
    char** argv = nullptr;
    // The read end of the data folder's wake pipe (app/instance_lock.h): a
    // second start's request there brings the window to the front. -1: none.
    int wake_fd = -1;
};

// Returns the process's exit code once the event loop has ended.
int run_gtk_shell(AppDescription const& description, ShellOptions const& options);

// A start that ends before the window: the program already open and out
// of reach (Information), or the data folder's lock that cannot be had
// (Error). The text in a message box with one button, when a display can
// be opened. Returns once the user has closed it (at once without a display).
enum class StartMessage { Information, Error };
void show_start_message(AppDescription const& description, ShellOptions options, char const* text, StartMessage kind);
