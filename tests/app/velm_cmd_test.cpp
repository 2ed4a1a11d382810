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

// The exit code stays -1 when the pipe cannot be opened or the child does not exit normally. The
// lines come from stdout, without their newlines.
struct DriverRun {
    int exit_code = -1;
    std::vector<std::string> lines;
};

// A POSIX shell takes everything between single quotes literally, except the quote itself. That
// one is written by closing the string, adding an escaped quote and opening it again: it's becomes
// 'it'\''s'.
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

// The arguments go into the shell command unquoted, so callers quote JSON themselves, as in
// backup_create '{}'. With empty arguments the commands are read from the input, one a line. The
// folder must exist already, because the input file is written into it. Stderr is dropped, so it
// cannot mix with the replies.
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
    // Reads to the end before pclose; closing earlier could cut off a driver that is still
    // writing. A count of zero ends the loop.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    int status = pclose(pipe);
    // The value from pclose is a wait status, not the exit code, and has to be unpacked first.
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
    // Five input lines give four replies, since the blank one is skipped. They also cover a CRLF
    // ending, a space after the name, and a last line without a newline. Refusals leave the exit
    // code at 0 in this mode.
    DriverRun run = run_driver(home.path(), "", "UNITS_LIST {}\r\n\nbackups_list \nbackups_lis\nnot_a_command {\"x\":1}");
    ASSERT_EQ(run.exit_code, 0);
    std::vector<std::string> expected = {
        R"(err "Command UNITS_LIST not found")",
        "ok []",
        R"(err "Command backups_lis not found")",
        R"(err "Command not_a_command not found")",
    };
    EXPECT_EQ(run.lines, expected);

    // A command given as an argument is different: its refusal becomes exit code 1.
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
    // Group 1 is the file name and group 2 the location. The pattern contains a parenthesis
    // followed by a quote, which would end a plain raw string, hence the re delimiter.
    std::regex record(R"re(ok \{"id":1,"fileName":"(velm-sao-luu-\d{8}-\d{6}-[0-9a-f]{8}\.sqlite3)","location":"([^"]+)","status":"success",)re"
                      R"re("operation":"backup","errorMessage":"","createdAt":"[0-9T:.-]+"\})re");
    // The match points into created.lines[0], so that string must stay unchanged while the groups
    // are in use.
    ASSERT_TRUE(std::regex_match(created.lines[0], match, record)) << created.lines[0];
    fs::path backups = home.path() / "com.orvan.velm" / "backups";
    EXPECT_EQ(match[2].str(), (backups / match[1].str()).string());
    EXPECT_TRUE(fs::exists(match[2].str()));
    // Querying the copy shows that it opens as a database and carries the schema; the history row
    // is looked up in the live file instead.
    EXPECT_EQ(query_int(fs::path(match[2].str()), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'schema_migrations'"), 1);
    EXPECT_EQ(count_rows(home.path() / "com.orvan.velm" / "velm.sqlite3", "backup_history"), 1);

    // A new process has only the stored row to go by, yet must give the same record text. The
    // unknown key in the arguments is ignored.
    DriverRun listed = run_driver(home.path(), "", "backups_list {\"database\":null}\n");
    ASSERT_EQ(listed.lines.size(), 1u);
    EXPECT_EQ(listed.lines[0], "ok [" + created.lines[0].substr(3) + "]");
}

TEST(VelmCmd, ArgumentsThatAreNotJsonAreRefused)
{
    TempDataFolder home;
    DriverRun run = run_driver(home.path(), "", "backups_list {\"a\"\n");
    ASSERT_EQ(run.lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the parser's own detail
    // after the colon is left open.
    EXPECT_EQ(run.lines[0].rfind("err \"command backups_list received arguments that are not valid JSON: ", 0), 0u) << run.lines[0];
}

// Refusals end the call before the command runs: nothing is written.
TEST(VelmCmd, ArgumentRefusalsAreJsonStringsWithTheExactTexts)
{
    TempDataFolder home;
    struct Case {
        std::string line;
        std::string reply;
    };
    // Some inputs are wrong by very little: 1.0 is refused although it is whole, and
    // 9223372036854775808 is one above the int64_t maximum, so it is an invalid value and not an
    // invalid type. Structs may come as arrays in field order: [[1,2]] fails for having 1 element
    // where 2 are needed, while the nine-element product passes and the reply is about
    // coverImageIndex.
    std::vector<Case> cases = {
        {"unit_create {}", R"(err "invalid args `name` for command `unit_create`: command unit_create missing required key name")"},
        {"unit_create {\"Name\":\"Hộp\"}", R"(err "invalid args `name` for command `unit_create`: command unit_create missing required key name")"},
        {"unit_create {\"name\":5}", R"(err "invalid args `name` for command `unit_create`: invalid type: integer `5`, expected a string")"},
        {"unit_create {\"name\":null}", R"(err "invalid args `name` for command `unit_create`: invalid type: null, expected a string")"},
        {"unit_create [\"Hộp\"]", R"(err "invalid args `name` for command `unit_create`: command unit_create missing required key name")"},
        {"product_image_read {\"imageId\":\"7\"}",
         R"(err "invalid args `imageId` for command `product_image_read`: invalid type: string \"7\", expected int64_t")"},
        {"product_image_read {\"imageId\":1.0}",
         R"(err "invalid args `imageId` for command `product_image_read`: invalid type: floating point `1.0`, expected int64_t")"},
        {"product_image_read {\"imageId\":9223372036854775808}",
         R"(err "invalid args `imageId` for command `product_image_read`: invalid value: integer `9223372036854775808`, expected int64_t")"},
        {"product_adjust_stock {}",
         R"(err "invalid args `input` for command `product_adjust_stock`: command product_adjust_stock missing required key input")"},
        {"product_adjust_stock {\"input\":{\"productId\":\"1\",\"actualStock\":1.5}}",
         R"(err "invalid args `input` for command `product_adjust_stock`: invalid type: floating point `1.5`, expected int64_t")"},
        {"products_set_status {\"input\":[[1,2]]}",
         R"(err "invalid args `input` for command `products_set_status`: invalid length 1, expected struct ProductStatusInput with 2 elements")"},
        {"product_create {\"input\":null}",
         R"(err "invalid args `input` for command `product_create`: invalid type: null, expected struct CreateProductInput")"},
        {"product_create {\"input\":{\"product\":[\"n\",\"\",1,0,0,\"cái\",0,\"active\",[]],\"images\":[],\"coverImageIndex\":-1}}",
         R"(err "invalid args `input` for command `product_create`: invalid value: integer `-1`, expected size_t")"},
    };
    fs::path file = home.path() / "com.orvan.velm" / "velm.sqlite3";
    // This run creates the database, so the count below has a file to read.
    ASSERT_EQ(run_driver(home.path(), "units_list", "").exit_code, 0);
    int64_t units_before = count_rows(file, "units");

    std::string input;
    for (auto const& c : cases)
        input += c.line + "\n";
    DriverRun run = run_driver(home.path(), "", input);
    // One process answers every case, so a refusal must not end the run. Equal sizes also keep the
    // indexing below in range.
    ASSERT_EQ(run.lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(run.lines[i], cases[i].reply);
    }
    EXPECT_EQ(count_rows(file, "units"), units_before);

    DriverRun one = run_driver(home.path(), "unit_create '{\"name\":5}'", "");
    EXPECT_EQ(one.exit_code, 1);
}
