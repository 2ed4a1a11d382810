// Runs build/velm-cmd as a child process with a clean environment.
#pragma once

#include <string>
#include <vector>

struct DriverRun {
    int exit_code = -1;  // -1: did not exit normally
    std::string out;
    std::string err;
};

// `environment` holds "NAME=value" entries and is all the child sees;
// `input` is its standard input; `args` follow the program name.
DriverRun run_velm_cmd(std::vector<std::string> const& environment, std::string const& input,
    std::vector<std::string> const& args = {});
