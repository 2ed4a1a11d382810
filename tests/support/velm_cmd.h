// Runs build/velm-cmd as a child process with a clean environment.
#pragma once

#include <cstddef>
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

// The same with velm-cmd-testing, the driver built with the test seams:
// "VELM_TEST_SEAM_KILL=name" in `environment` kills it at that point
// (src/lib/test_seam.h); a killed run has exit_code 128 + 9.
DriverRun run_velm_cmd_testing(std::vector<std::string> const& environment, std::string const& input,
    std::vector<std::string> const& args = {});

// velm-cmd with its address space capped (ulimit -v, in KiB).
DriverRun run_velm_cmd_with_memory_limit(size_t memory_kib, std::vector<std::string> const& environment, std::string const& input);
