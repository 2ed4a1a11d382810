// The program's start: builds the application description on its own
// thread, then hands it to the web view backend, which opens the window,
// runs the setup hook and serves the page until the window is gone.
// Exit code 0 when the last window has been destroyed; 101 for every
// start-up failure, with a line on standard error and no dialog; 3
// (already_open_exit_code) when the program is open on the data folder
// already: that window is brought to the front instead; 101 with a line on
// standard error and a message box when the data folder's lock cannot be
// had (app/instance_lock.h).
#pragma once

[[noreturn]] void run(int argc, char** argv);
