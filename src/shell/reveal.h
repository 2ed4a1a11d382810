// The file-manager reveal: a file shown in its folder.
#pragma once

#include "lib/error.h"

#include <functional>
#include <string>

// The file manager's own interface first (it selects the file); else the
// folder in its default handler. Never through a shell command line.
// Calls `done` once, on the event loop: shown, or the refusal the page sees.
void show_in_file_manager(std::string path, std::function<void(Result<void, Refusal>)> done);
