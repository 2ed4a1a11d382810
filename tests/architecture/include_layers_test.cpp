// The layer picture of docs/architecture.md, checked on the sources as they
// are: every `#include "dir/..."` under src/ and tools/ names a folder of the
// same layer's own, or of a lower one. Folders of one layer (the features;
// the shell and the command-line driver) never include each other's, except
// the headers listed in `include_exceptions` below, the one list of them.
// Files are found when the test runs, so a new file or a header moved into
// another folder is checked as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Higher includes lower; one level's folders are neighbours.
struct Layer {
    std::string_view folder;
    int level;
};
constexpr Layer layers[] = {
    {"lib", 0},
    {"db", 1},
    {"contract", 2},
    {"products", 3}, {"sales", 3}, {"purchases", 3}, {"debts", 3},
    {"today", 3}, {"settings", 3}, {"update", 3},
    {"config", 3},  // the compiled-in description writes through contract's JsonWriter
    {"app", 4},
    {"shell", 5},
    {"tools", 5},   // velm-cmd links the core without the shell
    {"main", 6},    // src/main.cpp: the program
};

// A neighbour's header that a folder may include, and why.
struct IncludeException {
    std::string_view from;    // the including folder
    std::string_view header;  // the included file, as written in the include
    std::string_view reason;
};
constexpr IncludeException include_exceptions[] = {
    {"sales", "debts/debt_balances.h", "the checkout and returns read a customer's balance inside their own transaction"},
    {"purchases", "debts/debt_balances.h", "a goods-in receipt reads its supplier's balance inside its own transaction"},
    {"sales", "products/product_list_rows.h", "the sales product list writes its rows and covers as the catalogue does"},
    {"purchases", "products/product_list_rows.h", "the goods-in product list writes its rows and covers as the catalogue does"},
    {"update", "today/backup_files.h", "the install makes a backup first"},
    {"update", "today/today_contract.h", "the install's preparation answers the BackupRecord of its backup"},
};

std::optional<int> level_of(std::string_view folder)
{
    for (auto const& layer : layers)
        if (layer.folder == folder)
            return layer.level;
    return std::nullopt;
}

bool is_listed_exception(std::string_view from, std::string_view header)
{
    return std::any_of(std::begin(include_exceptions), std::end(include_exceptions),
        [&](IncludeException const& e) { return e.from == from && e.header == header; });
}

// None when the picture allows the include, else why not.
std::optional<std::string> include_fault(std::string_view from, std::string_view header)
{
    size_t slash = header.find('/');
    if (slash == std::string_view::npos)
        return "an include names its folder (\"dir/file\")";
    std::string_view to = header.substr(0, slash);
    auto from_level = level_of(from);
    auto to_level = level_of(to);
    if (!from_level)
        return "folder `" + std::string(from) + "` has no place in the layer table of this test";
    if (!to_level)
        return "folder `" + std::string(to) + "` has no place in the layer table of this test";
    if (from == to || *to_level < *from_level || is_listed_exception(from, header))
        return std::nullopt;
    if (*to_level == *from_level)
        return "`" + std::string(from) + "` and `" + std::string(to) + "` are neighbours (never each other's)";
    return "`" + std::string(to) + "` is above `" + std::string(from) + "`";
}

fs::path source_root() { return VELM_SOURCE_DIR; }

struct SourceFile {
    fs::path path;      // relative to the source root
    std::string folder;  // its layer folder
};

// Every C++ file of src/ and tools/ with the layer folder it belongs to.
std::vector<SourceFile> layered_files()
{
    std::vector<SourceFile> files;
    auto is_cpp = [](fs::path const& p) { return p.extension() == ".cpp" || p.extension() == ".h"; };
    for (auto const& entry : fs::recursive_directory_iterator(source_root() / "src")) {
        if (!entry.is_regular_file() || !is_cpp(entry.path()))
            continue;
        fs::path relative = fs::relative(entry.path(), source_root() / "src");
        std::string folder = relative.has_parent_path() ? relative.begin()->string() : "main";
        files.push_back({fs::relative(entry.path(), source_root()), folder});
    }
    for (auto const& entry : fs::directory_iterator(source_root() / "tools"))
        if (entry.is_regular_file() && is_cpp(entry.path()))
            files.push_back({fs::relative(entry.path(), source_root()), "tools"});
    std::sort(files.begin(), files.end(), [](auto const& a, auto const& b) { return a.path < b.path; });
    return files;
}

struct IncludeLine {
    int line;
    std::string target;  // between the quotes or the angle brackets
    bool quoted;
};

std::vector<IncludeLine> includes_of(fs::path const& file)
{
    static std::regex const include(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    std::ifstream in(source_root() / file);
    std::vector<IncludeLine> found;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (std::regex_search(text, match, include))
            found.push_back({line, match[2].str(), match[1].str() == "\""});
    }
    return found;
}

std::string joined(std::vector<std::string> const& lines)
{
    std::string out;
    for (auto const& line : lines)
        out += line + "\n";
    return out;
}

TEST(IncludeLayers, TheRuleFollowsThePicture)
{
    struct Case {
        std::string_view from, header;
        bool allowed;
    };
    constexpr Case cases[] = {
        {"contract", "contract/fields.h", true},         // its own folder
        {"sales", "db/connection.h", true},              // downwards
        {"app", "sales/sales_commands.h", true},
        {"shell", "app/dispatcher.h", true},
        {"db", "contract/json_value.h", false},          // upwards
        {"lib", "db/connection.h", false},
        {"products", "shell/channel.h", false},
        {"tools", "shell/channel.h", false},             // neighbours
        {"sales", "purchases/purchase_record.h", false},
        {"sales", "debts/debt_balances.h", true},        // a listed exception
        {"sales", "debts/debt_book.h", false},           // only the listed header
        {"debts", "sales/sale_checks.h", false},         // only the listed direction
        {"sales", "sale_checks.h", false},               // no folder named
        {"reports", "lib/error.h", false},               // a folder outside the table
    };
    for (auto const& [from, header, allowed] : cases) {
        SCOPED_TRACE(std::string(from) + " includes " + std::string(header));
        EXPECT_EQ(!include_fault(from, header), allowed);
    }
}

TEST(IncludeLayers, EveryIncludeUnderSrcAndToolsKeepsToThePicture)
{
    std::vector<std::string> faults;
    size_t checked = 0;
    for (auto const& file : layered_files()) {
        for (auto const& include : includes_of(file.path)) {
            if (!include.quoted)
                continue;
            ++checked;
            if (auto fault = include_fault(file.folder, include.target))
                faults.push_back(file.path.string() + ":" + std::to_string(include.line) + ": \"" + include.target
                                 + "\": " + *fault);
        }
    }
    EXPECT_GT(checked, 100u);  // the sources were found
    EXPECT_TRUE(faults.empty()) << joined(faults)
                                << "A neighbour's header that must be shared goes into include_exceptions, with why.";
}

TEST(IncludeLayers, EveryListedExceptionIsStillUsed)
{
    std::set<std::pair<std::string, std::string>> used;
    for (auto const& file : layered_files())
        for (auto const& include : includes_of(file.path))
            if (include.quoted)
                used.emplace(file.folder, include.target);
    for (auto const& exception : include_exceptions) {
        SCOPED_TRACE(std::string(exception.from) + " includes " + std::string(exception.header));
        EXPECT_TRUE(used.contains({std::string(exception.from), std::string(exception.header)}))
            << "no longer included: remove it from the list";
    }
}

// The toolkit stays in the shell files that drive the window, and every
// SQLite call in src/db.
TEST(IncludeLayers, ToolkitAndSqliteHeadersStayInTheirFiles)
{
    struct Confined {
        std::string_view prefix;  // of the header
        std::vector<std::string> where;  // files, or folders ending in '/'
    };
    std::vector<std::string> const window = {"src/shell/gtk_shell.cpp", "src/shell/print_service.cpp", "src/shell/script_bridge.cpp",
        "src/shell/framed_calls.cpp", "src/shell/asset_scheme.cpp", "src/shell/reveal.cpp", "src/shell/glib_owned.h",
        "src/shell/command_line.cpp"};
    std::vector<Confined> const confined = {
        {"gtk/", window},
        {"gdk/", window},
        {"glib", window},
        {"gio/", window},
        {"webkit2/", window},
        {"sqlite3", {"src/db/"}},
    };
    std::vector<std::string> faults;
    for (auto const& file : layered_files()) {
        std::string path = file.path.generic_string();
        for (auto const& include : includes_of(file.path)) {
            for (auto const& rule : confined) {
                if (!include.target.starts_with(rule.prefix))
                    continue;
                bool inside = std::any_of(rule.where.begin(), rule.where.end(), [&](std::string const& place) {
                    return place.ends_with('/') ? path.starts_with(place) : path == place;
                });
                if (!inside)
                    faults.push_back(path + ":" + std::to_string(include.line) + ": <" + include.target + ">");
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

}
