/*
 * Runs a driver program through the shell and collects what it prints. The functions outside the
 * namespace only choose the driver path and the memory limit; run_driver does the work. It puts
 * the input in a temporary file, builds one quoted command line with redirections, waits for it,
 * and reads both output files back before the temporary folder goes.
 */
#include "support/velm_cmd.h"

#include "support/temp_folder.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The shell expands nothing inside single quotes, but a quote cannot stand there itself, so it
// closes the string, adds an escaped quote and reopens: it's becomes 'it'\''s'.
std::string shell_quoted(std::string const& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string read_file(std::filesystem::path const& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

DriverRun run_driver(char const* driver, std::vector<std::string> const& environment, std::string const& input,
    std::vector<std::string> const& args, size_t memory_kib = 0)
{
    TempDataFolder io;
    // The unnamed stream is destroyed at the end of this statement, so the input is flushed and
    // closed before the child opens it.
    std::ofstream(io.path() / "in", std::ios::binary) << input;
    // The limit holds for the driver only: the subshell sets it, then runs it.
    std::string command = memory_kib ? "ulimit -v " + std::to_string(memory_kib) + "; env -i" : "env -i";
    for (auto const& entry : environment)
        command += " " + shell_quoted(entry);
    command += " " + shell_quoted(driver);
    for (auto const& arg : args)
        command += " " + shell_quoted(arg);
    command += " <" + shell_quoted((io.path() / "in").string()) + " >" + shell_quoted((io.path() / "out").string())
        + " 2>" + shell_quoted((io.path() / "err").string());
    int status = std::system(command.c_str());
    DriverRun run;
    // If system() itself fails, exit_code keeps its -1.
    if (status != -1 && WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);  // the shell reports a signal as 128 + its number
    run.out = read_file(io.path() / "out");
    run.err = read_file(io.path() / "err");
    return run;
}

}

DriverRun run_velm_cmd(std::vector<std::string> const& environment, std::string const& input,
    std::vector<std::string> const& args)
{
    return run_driver(VELM_CMD_PATH, environment, input, args);
}

DriverRun run_velm_cmd_testing(std::vector<std::string> const& environment, std::string const& input,
    std::vector<std::string> const& args)
{
    return run_driver(VELM_CMD_TESTING_PATH, environment, input, args);
}

DriverRun run_velm_cmd_with_memory_limit(size_t memory_kib, std::vector<std::string> const& environment, std::string const& input)
{
    return run_driver(VELM_CMD_PATH, environment, input, {}, memory_kib);
}
