// Drives the headless core from the command line, for tests and benchmarks:
// one command call per input line ("NAME JSON"), one reply line per call,
// "ok <json>" or "err <json>". With arguments, `velm-cmd NAME ['JSON']` makes
// one call and exits 0 on success, 1 on failure. Absent JSON is {}.
#include "commands/dispatcher.h"
#include "lib/app_state.h"
#include "lib/startup.h"

#include <iostream>
#include <string>
#include <string_view>

namespace {

// Every call goes through the program's own dispatcher; an unknown name gets
// the shell's refusal.
CommandReply answer(std::string_view name, std::string_view args_json, AppState const& state, AppHandle const& app)
{
    CommandCall call {name, args_json.empty() ? std::string_view("{}") : args_json};
    if (auto reply = dispatch_command(call, state, app))
        return *reply;
    return command_not_found_reply(name);
}

void print(CommandReply const& reply)
{
    std::cout << (reply.ok ? "ok " : "err ") << reply.json << "\n";
    std::cout.flush();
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
        CommandReply reply = answer(argv[1], argc >= 3 ? std::string_view(argv[2]) : std::string_view(), state, app);
        print(reply);
        return reply.ok ? 0 : 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string_view text(line);
        size_t space = text.find(' ');
        std::string_view name = text.substr(0, space);
        std::string_view args = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        print(answer(name, args, state, app));
    }
    return 0;
}
