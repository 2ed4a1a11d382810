// The program's command line, read the way every GLib program reads its
// own: "--version" and "--help" answer and end without a window, the lock or
// the data folder (with or without a display); an option nobody knows ends
// the start with a usage line and exit code 2. GTK's own options
// ("--display", "--class", ...) are understood as before; "--automation" is
// the end-to-end harness's, not shown in the help.
#pragma once

#include <string>

struct CommandLine {
    enum class Action { Run, Help, Version, Refused };
    Action action = Action::Run;
    bool automation = false;
    std::string refusal;  // for Refused: what was wrong, one line
};

inline constexpr int command_line_refused_exit_code = 2;

// Names the program for the desktop before anything reads the options
// (WM_CLASS and the Wayland application id "com.orvan.velm", which the
// launcher's entry and icon are named after), then reads a copy of the
// arguments: argv itself stays as given, for GTK and for a restart.
CommandLine read_command_line(int argc, char** argv, char const* identifier);

// "Cách dùng: velm [--help] [--version]" with the name it was started by.
std::string usage_line(char const* argv0);
// The answer to --help.
std::string help_text(char const* argv0, char const* identifier);
