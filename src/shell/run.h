// The program's start: builds the application description on its own
// thread, then hands it to the web view backend, which opens the window,
// runs the setup hook and serves the page until the window is gone.
// Exit code 0 when the last window has been destroyed; 101 for every
// start-up failure, with a line on standard error and no dialog.
#pragma once

[[noreturn]] void run(int argc, char** argv);
