#include "shell/channel.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FakePlatform : public ShellPlatform {
public:
    std::vector<std::string> scripts;
    int destroyed = 0;
    int restarted = 0;
    std::vector<std::string> revealed;
    void evaluate_in_page(std::string script) override { scripts.push_back(std::move(script)); }
    void destroy_window() override { ++destroyed; }
    void restart() override { ++restarted; }
    void reveal_in_file_manager(std::string path, std::function<void(std::optional<std::string>)> done) override
    {
        revealed.push_back(path);
        done(std::nullopt);
    }
};

struct Reply {
    bool ok = false;
    std::string json;
    int count = 0;
};

class ChannelTest : public ::testing::Test {
protected:
    AppDescription description = build_app_context({});
    AppState state;  // no Database: the commands answer the missing-state refusal
    FakePlatform platform;
    CommandChannel channel{description, state, AppHandle{std::nullopt, "0.1.5"}, platform};

    Reply call(std::string_view name, std::optional<std::string_view> args = "{}",
        CallSource source = {CallContext::Local, "main"})
    {
        Reply reply;
        channel.handle(name, args, source, [&](bool ok, std::string json) {
            reply.ok = ok;
            reply.json = std::move(json);
            ++reply.count;
        });
        EXPECT_EQ(reply.count, 1) << name;
        return reply;
    }
};

}  // namespace

TEST_F(ChannelTest, ServiceAnswers)
{
    struct Case { char const* name; char const* args; bool ok; char const* json; };
    Case const cases[] = {
        {"shell.app.version", "{}", true, "\"0.1.5\""},
        {"shell.app.version", nullptr, true, "\"0.1.5\""},
        {"shell.window.close", "{}", false, "\"Command shell.window.close not allowed by ACL\""},
        {"shell.process.exit", "{}", false, "\"Command shell.process.exit not allowed by ACL\""},
        {"shell.opener.open", "{\"url\":\"https://example.com/\"}", false, "\"Not allowed to open url https://example.com/\""},
        {"shell.updater.check", "{\"timeout\":12000}", false, "\"Tính năng cập nhật tự động chưa có trong phiên bản này.\""},
        {"shell.updater.download_and_install", "{}", false, "\"Tính năng cập nhật tự động chưa có trong phiên bản này.\""},
        {"shell.resources.close", "{\"rid\":3}", true, "null"},
        {"shell.window.destroy", "{\"label\":\"other\"}", false, "\"window not found: other\""},
        {"shell.event.listen", "[1]", false, "\"invalid args for shell.event.listen: expected a JSON object\""},
        {"shell.tray.new", "{}", false, "\"Operation shell.tray.new is not provided by this shell\""},
        {"shell.print.page", "{\"paper\":\"a6\"}", false, "\"invalid args for shell.print.page: unknown paper a6\""},
        {"shell.print.page", "{\"paper\":\"a5-portrait\"}", false, "\"Operation shell.print.page is not provided by this shell\""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = call(c.name, c.args ? std::optional<std::string_view>(c.args) : std::nullopt);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.json, c.json);
    }
    EXPECT_EQ(platform.destroyed, 0);
}

TEST_F(ChannelTest, CallsFromElsewhereAreRefused)
{
    struct Case { char const* name; CallSource source; };
    Case const cases[] = {
        {"shell.app.version", {CallContext::Local, "other"}},
        {"shell.app.version", {CallContext::Remote, "main"}},
        {"units_list", {CallContext::Remote, "main"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = call(c.name, "{}", c.source);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.json, "\"Command " + std::string(c.name) + " not allowed by ACL\"");
    }
}

TEST_F(ChannelTest, ProgramCommandsGoToTheDispatcher)
{
    Reply unknown = call("no_such_command");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.json, "\"Command no_such_command not found\"");
    Reply without_state = call("units_list");
    EXPECT_FALSE(without_state.ok);
    EXPECT_TRUE(without_state.json.starts_with("\"state not managed for field `database` on command `units_list`")) << without_state.json;
}

TEST_F(ChannelTest, CloseRequestReachesOnlyCurrentListeners)
{
    EXPECT_FALSE(channel.deliver_close_request());  // nobody listens: the window closes

    Reply first = call("shell.event.listen", R"({"event":"shell://close-requested","target":{"kind":"WebviewWindow","label":"main"}})");
    Reply second = call("shell.event.listen", R"({"event":"shell://close-requested","target":"main"})");
    ASSERT_TRUE(first.ok);
    EXPECT_NE(first.json, second.json);
    EXPECT_TRUE(call("shell.event.unlisten", R"({"event":"shell://close-requested","eventId":)" + first.json + "}").ok);

    EXPECT_TRUE(channel.deliver_close_request());
    ASSERT_EQ(platform.scripts.size(), 1u);
    EXPECT_EQ(platform.scripts[0],
        "window.dispatchEvent(new CustomEvent(\"velm:shell-event\", { detail: { event: \"shell://close-requested\", id: "
            + second.json + ", payload: null } }));");
}

TEST_F(ChannelTest, DestroyRestartAndRevealReachThePlatform)
{
    EXPECT_EQ(call("shell.window.destroy", R"({"label":"main"})").json, "null");
    EXPECT_EQ(platform.destroyed, 1);
    EXPECT_EQ(call("shell.process.restart").json, "null");
    EXPECT_EQ(platform.restarted, 1);
    EXPECT_EQ(call("shell.opener.reveal", R"({"paths":["/tmp/sao lưu/a.sqlite3"]})").json, "null");
    EXPECT_EQ(platform.revealed, std::vector<std::string>{"/tmp/sao lưu/a.sqlite3"});
    EXPECT_FALSE(call("shell.opener.reveal", R"({"paths":[]})").ok);
}
