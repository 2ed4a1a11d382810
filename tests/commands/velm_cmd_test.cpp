// The headless driver answers through the program's own dispatcher.
#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// exit_code keeps -1 when the shell cannot be started or the driver ends on a signal, so no
// ordinary exit code is confused with those cases. lines holds standard output split at line
// feeds, without them.
struct DriverRun {
    int exit_code = -1;
    std::vector<std::string> lines;
};

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// arguments goes into the command line unquoted, so a caller can pass several words and must quote
// them itself, as in backup_create '{}'. Standard input is the written file even when input is
// empty, so the driver never waits on a terminal.
DriverRun run_driver(fs::path const& data_home, std::string const& arguments, std::string const& input)
{
    fs::path input_file = data_home / "input.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it.
    std::ofstream(input_file) << input;
    std::string command = "XDG_DATA_HOME=" + shell_quote(data_home.string()) + " " + shell_quote(VELM_CMD_PATH) + " " + arguments + " < "
        + shell_quote(input_file.string()) + " 2>/dev/null";
    DriverRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        run.lines.push_back(line);
    return run;
}

}

TEST(VelmCmd, UnknownNamesAreRefusedAsJsonStrings)
{
    TempDataFolder home;
    // Five input lines give four replies: the blank one is skipped, and the last is answered
    // although no line feed ends it. Refusals in this mode leave the exit code at 0.
    DriverRun run = run_driver(home.path(), "", "UNITS_LIST {}\r\n\nbackups_list \nbackups_lis\nnot_a_command {\"x\":1}");
    ASSERT_EQ(run.exit_code, 0);
    std::vector<std::string> expected = {
        R"(err "Command UNITS_LIST not found")",
        "ok []",
        R"(err "Command backups_lis not found")",
        R"(err "Command not_a_command not found")",
    };
    EXPECT_EQ(run.lines, expected);

    // A command given as an argument reports its refusal through the exit code as well.
    DriverRun one = run_driver(home.path(), "Backups_List", "");
    EXPECT_EQ(one.exit_code, 1);
    EXPECT_EQ(one.lines, std::vector<std::string> {R"(err "Command Backups_List not found")"});
}

TEST(VelmCmd, BackupCreateWritesAVerifiedFileAndTheListShowsIt)
{
    TempDataFolder home;
    DriverRun empty = run_driver(home.path(), "backups_list", "");
    EXPECT_EQ(empty.exit_code, 0);
    EXPECT_EQ(empty.lines, std::vector<std::string> {"ok []"});

    DriverRun created = run_driver(home.path(), "backup_create '{}'", "");
    ASSERT_EQ(created.exit_code, 0);
    ASSERT_EQ(created.lines.size(), 1u);
    std::smatch match;
    // Group 1 captures the file name and group 2 the full location, which are compared with each
    // other below.
    std::regex record(R"re(ok \{"id":1,"fileName":"(velm-sao-luu-\d{8}-\d{6}-[0-9a-f]{8}\.sqlite3)","location":"([^"]+)","status":"success",)re"
                      R"re("operation":"backup","errorMessage":"","createdAt":"[0-9T:.-]+"\})re");
    ASSERT_TRUE(std::regex_match(created.lines[0], match, record)) << created.lines[0];
    fs::path backups = home.path() / "com.orvan.velm" / "backups";
    EXPECT_EQ(match[2].str(), (backups / match[1].str()).string());
    EXPECT_TRUE(fs::exists(match[2].str()));
    EXPECT_EQ(query_int(fs::path(match[2].str()), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'schema_migrations'"), 1);
    EXPECT_EQ(count_rows(home.path() / "com.orvan.velm" / "velm.sqlite3", "backup_history"), 1);

    DriverRun listed = run_driver(home.path(), "", "backups_list {\"database\":null}\n");
    ASSERT_EQ(listed.lines.size(), 1u);
    // substr(3) drops the leading "ok " so that the bare record can be placed inside the list.
    EXPECT_EQ(listed.lines[0], "ok [" + created.lines[0].substr(3) + "]");
}

TEST(VelmCmd, ArgumentsThatAreNotJsonAreRefused)
{
    TempDataFolder home;
    DriverRun run = run_driver(home.path(), "", "backups_list {\"a\"\n");
    ASSERT_EQ(run.lines.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
    // parser's own detail open.
    EXPECT_EQ(run.lines[0].rfind("err \"command backups_list received arguments that are not valid JSON: ", 0), 0u) << run.lines[0];
}
