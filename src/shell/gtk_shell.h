// The GTK 3 + WebKitGTK backend: the only file that includes them.
#pragma once

#include "config/app_description.h"

struct ShellOptions {
    // "--automation" on the command line, which the end-to-end harness
    // passes to WebKitWebDriver in its capabilities. Never on otherwise.
    bool automation = false;
    int argc = 0;
    char** argv = nullptr;
};

// Returns the process's exit code once the event loop has ended.
int run_gtk_shell(AppDescription const& description, ShellOptions const& options);
