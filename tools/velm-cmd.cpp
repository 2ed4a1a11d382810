// Drives the headless core from the command line, for tests and benchmarks:
// one command call per input line ("NAME JSON"), one reply line per call.
#include "lib/app_state.h"
#include "lib/startup.h"

#include <iostream>
#include <string>

namespace {
std::string not_found_refusal(std::string const& name)
{
    std::string text = "\"Command ";
    text += name;
    text += " not found\"";
    return text;
}
}

int main(int argc, char** argv)
{
    // The program's start-up path minus the window; a failure ends the
    // process as the program's would.
    AppHandle app = headless_app_handle();
    AppState state;
    {
        SetupOutcome setup = setup_core(app);
        if (setup.is_error())
            exit_on_setup_failure(setup.failure_text());
        state.register_database(std::move(setup.database()));
    }

    if (argc >= 2) {
        std::cout << "err " << not_found_refusal(argv[1]) << "\n";
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty())
            continue;
        std::string name = line.substr(0, line.find(' '));
        std::cout << "err " << not_found_refusal(name) << "\n";
    }
    return 0;
}
