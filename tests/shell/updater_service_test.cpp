// The shell's updater operations as the page calls them, through the
// command channel, against a loopback HTTPS server: the handle of a check,
// the download's events, the install over the program's file, the restart
// of the installed path, and the refusals the page sorts by their words.
#include "shell/channel.h"
#include "shell/fake_platform.h"
#include "update/updater_manifest.h"

#include "support/loopback_https.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


namespace fs = std::filesystem;

namespace {

// The count tells an answer that never came from one given twice; call() demands exactly one.
struct Reply {
    bool ok = false;
    std::string json;
    int count = 0;
};

// The keys, the server and the release are made once for the suite, and the tests just read them.
// What a test changes (the data folder, the installed program, the app state and the channel)
// belongs to the fixture object and is new for each test.
class UpdaterServiceTest : public ::testing::Test {
protected:
    static inline TempDataFolder* work = nullptr;
    static inline LoopbackHttpsServer* server = nullptr;
    // 204,811 bytes: 200 * 1024 of filler and 11 for the closing words. The download's progress
    // must add up to this size.
    static inline std::string const new_program = std::string(200 * 1024, 'N') + "new program";

    static void SetUpTestSuite()
    {
        // The order matters: the server is given the key files and the site folder, and the
        // release needs the program's file, the signing key and the server's url.
        work = new TempDataFolder();
        make_test_keys(work->path() / "keys");
        fs::create_directories(work->path() / "site");
        server = new LoopbackHttpsServer(work->path() / "site", work->path() / "keys" / "server.pem", work->path() / "keys" / "server.key");
        write_file_bytes(work->path() / "program", new_program);
        make_release(work->path() / "program", "0.2.0", work->path() / "keys" / "minisign.key", server->url("r"),
            work->path() / "site" / "r", "-l recommended");
    }
    static void TearDownTestSuite()
    {
        // The server goes before the folder, because its site and key files lie inside it.
        delete server;
        delete work;
    }

    TempDataFolder data;
    // Reads the server's url and the public key file, so it relies on SetUpTestSuite having run;
    // GoogleTest runs that before it constructs the first fixture.
    AppDescription description = with_updater(build_app_context({}), server->url("r/releases/latest.json"));
    AppState state;
    FakePlatform platform;
    // Declared last and so destroyed first, while the state and the platform it was built with
    // still exist.
    std::unique_ptr<CommandChannel> channel;

    // Replaces the updater settings with one endpoint, a key and the test's own CA file. The
    // default key is read from disk at each call that leaves it out; an empty string stands for a
    // build without a key.
    static AppDescription with_updater(AppDescription description, std::string const& endpoint,
        std::string const& pubkey = base64_of_file(work->path() / "keys" / "minisign.pub"))
    {
        description.updater_settings = nlohmann::json{{"updater",
            {{"endpoints", {endpoint}}, {"pubkey", pubkey}, {"testCaFile", (work->path() / "keys" / "ca.pem").string()}}}}.dump();
        return description;
    }
    void SetUp() override
    {
        // The install writes over this path and leaves a .bak beside it, so the fake's default
        // executable is replaced by a file in the test's own folder before a channel is opened.
        platform.executable = data.path() / "install" / "velm";
        write_file_bytes(platform.executable, "old program");
        fs::permissions(platform.executable, fs::perms::owner_all);
        open_channel();
    }
    // Runs as 0.1.5, older than the 0.2.0 release, so a check has something to find. A test that
    // changes `description` calls this again to get a channel built from it.
    void open_channel() { channel = std::make_unique<CommandChannel>(description, state, AppHandle{data.path(), "0.1.5"}, platform); }

    // Calls and runs the event loop until the answer has come.
    Reply call(std::string_view name, std::string const& args)
    {
        Reply reply;
        channel->handle(name, args, CallSource{CallContext::Local, "main"}, [&](bool ok, std::string json) {
            reply.ok = ok;
            reply.json = std::move(json);
            ++reply.count;
        });
        // The answer may come inside handle() or from a task posted to the loop. run_until tests
        // the condition before it waits, so both work, and it gives up after its default 20
        // seconds.
        EXPECT_TRUE(platform.run_until([&] { return reply.count > 0; })) << name << " never answered";
        EXPECT_EQ(reply.count, 1);
        return reply;
    }

    // The messages of one progress channel, from the scripts sent to the page.
    std::vector<nlohmann::json> channel_messages(int64_t id) const
    {
        std::vector<nlohmann::json> messages;
        // Must match the start of the script character for character; otherwise the script is
        // skipped and the channel seems to have had no messages.
        std::string const prefix = "window.dispatchEvent(new CustomEvent(\"velm:shell-channel\", { detail: ";
        for (auto const& script : platform.scripts) {
            if (!script.starts_with(prefix))
                continue;
            // The prefix ends where the detail's JSON begins. The last five characters close the
            // brace and the two parentheses that the prefix opened, and have to go before parsing.
            auto detail = nlohmann::json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 5));
            if (detail["id"] == id)
                messages.push_back(detail["message"]);
        }
        return messages;
    }
};

}  // namespace

// The steps build on each other: the check's rid is needed to download, install and close, and the
// download answers with a second rid for the bytes.
TEST_F(UpdaterServiceTest, CheckDownloadInstallAndRestartTheInstalledPath)
{
    Reply found = call("shell.updater.check", R"({"timeout":12000})");
    ASSERT_TRUE(found.ok) << found.json;
    auto handle = nlohmann::json::parse(found.json);
    EXPECT_EQ(handle["version"], "0.2.0");
    EXPECT_EQ(handle["currentVersion"], "0.1.5");
    EXPECT_EQ(handle["body"], "Sửa lỗi in");
    EXPECT_EQ(handle["rawJson"]["level"], "recommended");  // the page reads the level from the manifest
    int64_t rid = handle["rid"];

    EXPECT_FALSE(call("shell.updater.install", nlohmann::json{{"rid", rid}}.dump()).ok);  // nothing downloaded yet

    // 7 is a channel id picked by the test; the events are read back below under the same number.
    Reply downloaded = call("shell.updater.download", nlohmann::json{{"rid", rid}, {"timeout", 120000}, {"onEvent", 7}}.dump());
    ASSERT_TRUE(downloaded.ok) << downloaded.json;
    auto events = channel_messages(7);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["event"], "Started");
    EXPECT_EQ(events.back().dump(), R"({"event":"Finished"})");
    uint64_t received = 0;
    // Skips Started at the front and Finished at the back. With the least allowed, three events,
    // just index 1 is looked at.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i]["event"], "Progress");
        received += events[i]["data"]["chunkLength"].get<uint64_t>();
    }
    EXPECT_EQ(received, new_program.size());
    // The download waits as a single file in the data folder until its handle is closed.
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path() / "updates"), fs::directory_iterator()), 1);

    // Takes both handles: the check's `rid` and, as `bytesRid`, the one the download answered.
    Reply installed = call("shell.updater.install", nlohmann::json{{"rid", rid}, {"bytesRid", nlohmann::json::parse(downloaded.json)["rid"]}}.dump());
    ASSERT_TRUE(installed.ok) << installed.json;
    EXPECT_EQ(read_file_bytes(platform.executable), new_program);
    EXPECT_EQ(read_file_bytes(platform.executable.string() + ".bak"), "old program");

    Reply restart = call("shell.process.restart", "{}");
    EXPECT_TRUE(restart.ok);
    EXPECT_EQ(platform.restarted, 1);

    // Closing the handle releases its downloaded file.
    EXPECT_TRUE(call("shell.resources.close", nlohmann::json{{"rid", rid}}.dump()).ok);
    // The folder itself must remain, since is_empty throws for a path that does not exist.
    EXPECT_TRUE(fs::is_empty(data.path() / "updates"));
}

// Finding no update is a successful answer of JSON null, not a refusal.
TEST_F(UpdaterServiceTest, UpToDateAnswersNull)
{
    AppDescription current = description;
    // Built by hand because open_channel() always runs as 0.1.5; here the running version equals
    // the release's 0.2.0.
    channel = std::make_unique<CommandChannel>(current, state, AppHandle{data.path(), "0.2.0"}, platform);
    Reply found = call("shell.updater.check", R"({"timeout":12000})");
    EXPECT_TRUE(found.ok);
    EXPECT_EQ(found.json, "null");
}

TEST_F(UpdaterServiceTest, RefusalsCarryTheWordsThePageLooksFor)
{
    struct Case {
        std::string_view label;
        AppDescription description;
        std::string_view word;
    };
    // Each case spoils one setting. The last two keep the valid key, so their refusal comes from
    // the endpoint: plain http, then a port where no server answers.
    Case const cases[] = {
        {"a build without a key", with_updater(build_app_context({}), server->url("r/releases/latest.json"), ""), "pubkey"},
        {"an http endpoint", with_updater(build_app_context({}), "http://127.0.0.1:" + std::to_string(server->port()) + "/r/releases/latest.json"),
            "endpoint"},
        {"nothing listening", with_updater(build_app_context({}), "https://127.0.0.1:1/releases/latest.json"), "connect"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        description = c.description;
        open_channel();
        Reply found = call("shell.updater.check", R"({"timeout":3000})");
        EXPECT_FALSE(found.ok);
        // A refusal is a JSON string, so it is decoded before the word is looked for.
        std::string text = nlohmann::json::parse(found.json).get<std::string>();
        EXPECT_NE(text.find(c.word), std::string::npos) << text;
    }
}

TEST_F(UpdaterServiceTest, ReleaseBuildWithoutKeyRefusesEveryCheck)
{
    // The description as this build made it: the CMake settings.
    description = build_app_context({});
    open_channel();
    // A build configured with a key has no reason to give this refusal, so the test is skipped
    // there instead of failing.
    if (nlohmann::json::parse(description.updater_settings)["updater"]["pubkey"] != "")
        GTEST_SKIP() << "this build was configured with an update key";
    Reply found = call("shell.updater.check", R"({"timeout":3000})");
    EXPECT_FALSE(found.ok);
    EXPECT_NE(found.json.find("pubkey"), std::string::npos) << found.json;
}
