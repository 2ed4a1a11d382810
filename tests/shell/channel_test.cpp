/*
 * Drives a CommandChannel against a fake platform and checks its JSON answers, the scripts it
 * sends to the page and the calls that reach the platform. The fixture's call helper passes a
 * command to handle and turns the callback into a Reply. The state starts without a database;
 * tests that need one register it later, and the channel sees it because it works on the same
 * state object. The remaining tests take the free functions for the text and framing of messages,
 * which need no channel: ascii_json_text, read_frame_head and reply_frame.
 */
#include "shell/channel.h"

#include "shell/fake_platform.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <vector>

namespace {

struct Reply {
    bool ok = false;
    std::string json;
    // Counts the callback's runs, so that a second answer is noticed and does not just overwrite
    // the first.
    int count = 0;
};

class ChannelTest : public ::testing::Test {
protected:
    AppDescription description = build_app_context({});
    AppState state;  // no Database: the commands answer the missing-state refusal
    FakePlatform platform;
    // Must stay below the description, state and platform it is built from, since members are
    // initialised in order of declaration. The "0.1.5" given here is what shell.app.version
    // answers.
    CommandChannel channel{description, state, AppHandle{std::nullopt, "0.1.5"}, platform};

    // By default a call comes from the main window's own page with an empty argument object.
    // Passing std::nullopt makes a call with no arguments at all.
    Reply call(std::string_view name, std::optional<std::string_view> args = "{}",
        CallSource source = {CallContext::Local, "main"})
    {
        Reply reply;
        // The callback writes to a local by reference, so the answer has to arrive before handle
        // returns. The count of exactly one is checked right after.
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
    // Expected answers are JSON texts, so a string keeps its quotes. The two print rows show the
    // order of the checks: a6 is refused as an unknown paper before the platform is asked, while
    // a5-portrait gets through and meets a platform that does not print. Closing a resource that
    // was never opened still answers null.
    Case const cases[] = {
        {"shell.app.version", "{}", true, "\"0.1.5\""},
        {"shell.app.version", nullptr, true, "\"0.1.5\""},
        {"shell.window.close", "{}", false, "\"Command shell.window.close not allowed by ACL\""},
        {"shell.process.exit", "{}", false, "\"Command shell.process.exit not allowed by ACL\""},
        {"shell.opener.open", "{\"url\":\"https://example.com/\"}", false, "\"Not allowed to open url https://example.com/\""},
        {"shell.updater.download_and_install", "{}", false, "\"no found update has the handle given\""},
        {"shell.updater.install", "{\"rid\":1}", false, "\"no found update has the handle given\""},
        {"shell.resources.close", "{\"rid\":3}", true, "null"},
        {"shell.window.destroy", "{\"label\":\"other\"}", false, "\"window not found: other\""},
        {"shell.event.listen", "[1]", false, "\"invalid args for shell.event.listen: expected a JSON object\""},
        {"shell.tray.new", "{}", false, "\"Operation shell.tray.new is not provided by this shell\""},
        {"shell.print.page", "{\"paper\":\"a6\"}", false, "\"invalid args for shell.print.page: unknown paper a6\""},
        {"shell.print.page", "{\"paper\":\"a5-portrait\"}", false, "\"Operation shell.print.page is not provided by this shell\""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer stands for no arguments and has to become std::nullopt here, because a
        // string_view must not be built from a null pointer.
        Reply r = call(c.name, c.args ? std::optional<std::string_view>(c.args) : std::nullopt);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.json, c.json);
    }
    // The destroy call for the window "other" was refused before it got to the platform.
    EXPECT_EQ(platform.destroyed, 0);
}

TEST_F(ChannelTest, CallsFromElsewhereAreRefused)
{
    struct Case { char const* name; CallSource source; };
    // Window label and context must both be right; each row gets one of them wrong. With
    // units_list the refusal must come before the dispatcher, which would have answered that the
    // state is missing.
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
    // Only the start of the message is fixed, up to the command's name; the text after it may
    // change freely.
    EXPECT_TRUE(without_state.json.starts_with("\"state not managed for field `database` on command `units_list`")) << without_state.json;
}

TEST_F(ChannelTest, CloseRequestReachesOnlyCurrentListeners)
{
    EXPECT_FALSE(channel.deliver_close_request());  // nobody listens: the window closes

    // The target may be an object or a plain label. Each listen call answers an id of its own,
    // even for the same event and window.
    Reply first = call("shell.event.listen", R"({"event":"shell://close-requested","target":{"kind":"WebviewWindow","label":"main"}})");
    Reply second = call("shell.event.listen", R"({"event":"shell://close-requested","target":"main"})");
    ASSERT_TRUE(first.ok);
    EXPECT_NE(first.json, second.json);
    // The answer to listen is the id as JSON text, so it can be put into the next arguments
    // unchanged.
    EXPECT_TRUE(call("shell.event.unlisten", R"({"event":"shell://close-requested","eventId":)" + first.json + "}").ok);

    // One of the two listeners is left, so exactly one script is sent, and it bears the second id.
    EXPECT_TRUE(channel.deliver_close_request());
    ASSERT_EQ(platform.scripts.size(), 1u);
    EXPECT_EQ(platform.scripts[0],
        "window.dispatchEvent(new CustomEvent(\"velm:shell-event\", { detail: { event: \"shell://close-requested\", id: "
            + second.json + ", payload: null } }));");
}

TEST_F(ChannelTest, ScansHeldFromAPrintDialogReachTheirListenersInOrder)
{
    EXPECT_FALSE(channel.deliver_print_scans({"8935049501555"}));  // nobody listens
    Reply listener = call("shell.event.listen", R"({"event":"shell://scanned-while-printing","target":"main"})");
    // This listener waits for another event. The single script expected below shows that scans do
    // not go to it.
    call("shell.event.listen", R"({"event":"shell://close-requested","target":"main"})");
    ASSERT_TRUE(listener.ok);
    // Both codes travel in one event, in the order scanned. The quote in the second stays escaped,
    // which keeps the script well formed.
    EXPECT_TRUE(channel.deliver_print_scans({"8935049501555", "AB\"C"}));
    ASSERT_EQ(platform.scripts.size(), 1u);
    EXPECT_EQ(platform.scripts[0],
        "window.dispatchEvent(new CustomEvent(\"velm:shell-event\", { detail: { event: \"shell://scanned-while-printing\", id: "
            + listener.json + R"(, payload: {"codes":["8935049501555","AB\"C"]} } }));)");
}

// The receipt's dialog is told the shop's receipt printer as saved; other papers are not.
TEST_F(ChannelTest, AReceiptPrintCarriesTheSavedReceiptPrinter)
{
    TempDataFolder folder;
    auto db = init_database(folder.path());
    ASSERT_FALSE(db.is_error());
    // The database is handed over to the state after the channel was built, and the settings
    // command that follows already finds it there.
    ASSERT_TRUE(state.register_database(db.release_value()));
    ASSERT_TRUE(call("settings_printer_update", R"({"input":{"printerName":"Máy in nhiệt quầy","paperSize":"80"}})").ok);
    // Without this the fake platform provides no printing, and both calls below would be refused.
    platform.prints = true;

    EXPECT_TRUE(call("shell.print.page", R"({"paper":"receipt-80","elementId":"sale-receipt"})").ok);
    EXPECT_TRUE(call("shell.print.page", R"({"paper":"a5-portrait"})").ok);
    // Checked with ASSERT because the next lines index both entries.
    ASSERT_EQ(platform.printed.size(), 2u);
    EXPECT_EQ(platform.printed[0].receipt_printer, "Máy in nhiệt quầy");
    EXPECT_EQ(platform.printed[1].receipt_printer, "");
}

TEST_F(ChannelTest, DestroyRestartAndRevealReachThePlatform)
{
    EXPECT_EQ(call("shell.window.destroy", R"({"label":"main"})").json, "null");
    EXPECT_EQ(platform.destroyed, 1);
    EXPECT_EQ(call("shell.process.restart").json, "null");
    EXPECT_EQ(platform.restarted, 1);
    // The program file is checked before the restart: the answer names the path that cannot be
    // run, and the platform's counter stays at 1.
    platform.executable = "/nonexistent/velm";
    EXPECT_EQ(call("shell.process.restart").json, "\"restart failed: cannot run /nonexistent/velm\"");
    EXPECT_EQ(platform.restarted, 1);
    EXPECT_FALSE(call("shell.opener.reveal", R"({"paths":[]})").ok);
}

// The reveal shows backup files only, found by name inside the backups folder:
// never a path that a stored (possibly restored) history row made up.
TEST_F(ChannelTest, RevealIsConfinedToTheBackupsFolder)
{
    TempDataFolder folder;
    // The folder name has a blank and a letter beyond ASCII, so the paths must survive both.
    auto db = init_database(folder.path() / "sao lưu");
    ASSERT_FALSE(db.is_error());
    // Taken before the database is released to the state, while db still holds it. The canonical
    // form has no symbolic links, and the revealed path is compared with that text.
    auto const backups = std::filesystem::canonical(db.value().backups_dir);
    { std::ofstream(backups / "velm-backup-1.sqlite3") << "x"; }
    { std::ofstream(folder.path() / "outside.sqlite3") << "x"; }
    ASSERT_TRUE(state.register_database(db.release_value()));

    // A stored name is relative, with backups/ in front; the platform must be given the full path.
    EXPECT_EQ(call("shell.opener.reveal", R"({"paths":["backups/velm-backup-1.sqlite3"]})").json, "null");
    EXPECT_EQ(platform.revealed, std::vector<std::string>{(backups / "velm-backup-1.sqlite3").string()});

    struct Case { char const* path; char const* refusal; };
    // There are three different refusals. The file outside.sqlite3 does exist, so its row fails
    // for lying outside the folder and not for being absent. A file that is gone gets its own
    // message, and a name that does not have the form backups/ plus a file is an invalid path.
    Case const refused[] = {
        {"backups/../../outside.sqlite3", "\"Tệp phục hồi không nằm trong thư mục sao lưu an toàn.\""},
        {"backups/gone.sqlite3", "\"Tệp sao lưu không còn tồn tại.\""},
        {"backups/", "\"Đường dẫn tệp không hợp lệ.\""},
        {"velm.sqlite3", "\"Đường dẫn tệp không hợp lệ.\""},
    };
    for (auto const& c : refused) {
        SCOPED_TRACE(c.path);
        auto reply = call("shell.opener.reveal", (R"({"paths":[")" + std::string(c.path) + R"("]})"));
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.json, c.refusal);
    }
    // An absolute path, even one inside the folder, is not a stored name.
    auto absolute = nlohmann::json{{"paths", {(backups / "velm-backup-1.sqlite3").string()}}}.dump();
    EXPECT_EQ(call("shell.opener.reveal", absolute).json, "\"Đường dẫn tệp không hợp lệ.\"");
    // Still the one reveal from the start of the test: no refused path reached the platform.
    EXPECT_EQ(platform.revealed.size(), 1u);
}

TEST(AsciiJsonText, EscapesEveryCharacterBeyondAscii)
{
    struct Case { std::string_view json; std::string_view ascii; };
    Case const cases[] = {
        {R"({"a":[1,true,null],"b":"x\"\\\u00e9"})", R"({"a":[1,true,null],"b":"x\"\\\u00e9"})"},
        {"\"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF\"", R"("\u0080 \u07ff \u0800 \uffff")"},
        {"\"Bánh quy bơ hộp\"", R"("B\u00e1nh quy b\u01a1 h\u1ed9p")"},
        // Beyond U+FFFF: a surrogate pair, as JSON writes one.
        {"\"\xF0\x9F\x93\xA6 \xF4\x8F\xBF\xBF \xF0\x90\x80\x80\"", R"("\ud83d\udce6 \udbff\udfff \ud800\udc00")"},
        {"", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ascii_json_text(c.json), std::optional<std::string>(c.ascii));
    }
}

TEST(AsciiJsonText, RefusesWhatIsNotUtf8)
{
    // Overlong forms spell a character in more bytes than it needs: E0 9F BF would be U+07FF,
    // which fits in two. Of the sequences cut short, some end with the text itself and others run
    // into the closing quote, so neither the end of the view nor an ordinary character may be
    // taken for a continuation byte.
    std::string_view const refused[] = {
        "\"\x80\"", "\"\xBF\"",                      // a continuation with no lead
        "\"\xC0\x80\"", "\"\xC1\xBF\"", "\"\xE0\x9F\xBF\"", "\"\xF0\x8F\xBF\xBF\"",  // overlong
        "\"\xED\xA0\x80\"", "\"\xED\xBF\xBF\"",      // a surrogate
        "\"\xF4\x90\x80\x80\"", "\"\xF5\x80\x80\x80\"", "\"\xFF\"",  // beyond U+10FFFF
        "\"\xE1\x88", "\"\xE1\x88\"", "\"\xC3\"", "\"\xF0\x9F\x93",  // cut short
        "\"\xE1\x41\x80\"",                           // a lead followed by ASCII
    };
    for (auto text : refused) {
        // PrintToString writes the bytes as escapes, since the raw text is not valid UTF-8 and
        // would garble the trace.
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        EXPECT_EQ(ascii_json_text(text), std::nullopt);
    }
}

TEST(AsciiJsonText, ReadsBackAsTheSameValueWhereverTheCharactersFall)
{
    // Every place of a character against the eight-byte runs, each length of UTF-8 form.
    for (std::string_view character : {"é", "ộ", "📦"}) {
        // The text before the first character is nine bytes plus this count, so it starts at
        // offsets 9 to 26 and meets each position in an eight-byte run at least twice.
        for (size_t before = 0; before <= 17; ++before) {
            // Between the two characters stands a JSON line feed escape, so a backslash has to
            // come through next to converted text.
            std::string const json = R"({"name":")" + std::string(before, 'a') + std::string(character) + "b\\n" + std::string(character)
                + R"(","list":[{"k":")" + std::string(character) + R"("},7]})";
            SCOPED_TRACE(json);
            auto ascii = ascii_json_text(json);
            ASSERT_TRUE(ascii.has_value());
            // The cast matters where char is signed: a byte such as 0xC3 would be negative there
            // and pass as below 0x80.
            EXPECT_TRUE(std::all_of(ascii->begin(), ascii->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
            EXPECT_EQ(nlohmann::json::parse(*ascii), nlohmann::json::parse(json));
        }
    }
}

TEST(FrameHead, ReadsOnlyAWholeLineOfPlainLengths)
{
    // The size is that of the head line with its line feed, which is where the contents begin: 3
    // for "12\n" and 12 for "2 0 5242880\n".
    struct Case { std::string_view start; std::optional<std::vector<size_t>> parts; size_t size; };
    // The limit holds for the sum of the lengths, so 6291456 passes alone but not with 1 more. The
    // largest 64-bit number plus 1 would wrap to 0 and seem to fit, so the addition must not be
    // trusted to show the excess. Twenty nines do not fit in 64 bits at all.
    Case const cases[] = {
        {"12\n{}", std::vector<size_t>{12}, 3},
        {"2 0 5242880\n{}", std::vector<size_t>{2, 0, 5242880}, 12},
        {"0\n", std::vector<size_t>{0}, 2},
        {"2 3", std::nullopt, 0},          // no end of line in what arrived
        {"\n{}", std::nullopt, 0},         // no length
        {"2  3\n", std::nullopt, 0},       // an empty length
        {"2 3 \n", std::nullopt, 0},
        {" 2\n", std::nullopt, 0},
        {"02\n", std::nullopt, 0},         // a leading zero
        {"+2\n", std::nullopt, 0},
        {"-1\n", std::nullopt, 0},
        {"2 =0\n", std::nullopt, 0},       // a reference is a reply's, never a call's
        {"2\r\n", std::nullopt, 0},
        {"2\t3\n", std::nullopt, 0},
        {"6291456\n", std::vector<size_t>{6291456}, 8},  // the limit, 6 MiB
        {"6291457\n", std::nullopt, 0},    // beyond it
        {"6291456 1\n", std::nullopt, 0},  // together beyond it
        {"18446744073709551615 1\n", std::nullopt, 0},  // a sum that would wrap
        {"99999999999999999999\n", std::nullopt, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.start)));
        auto head = read_frame_head(c.start, 6 << 20);
        // Stops the test on a mismatch, because the lines below read c.parts whenever a head was
        // returned.
        ASSERT_EQ(head.has_value(), c.parts.has_value());
        if (head) {
            EXPECT_EQ(head->parts, *c.parts);
            EXPECT_EQ(head->size, c.size);
        }
    }
    // The head line is looked for in its first 4 KiB only.
    std::string longest;
    // Fills up with zero lengths and leaves two bytes for the last "0\n". With a limit of 4096 the
    // loop ends at 4094, and the line feed is the last byte that is looked at.
    while (longest.size() + 2 < frame_head_limit)
        longest += "0 ";
    longest += "0\n";
    ASSERT_EQ(longest.size(), frame_head_limit);
    // Every length is zero, so the line passes even with a limit of 0. Two more bytes in front
    // push the line feed out of reach, and the head is refused.
    EXPECT_TRUE(read_frame_head(longest, 0));
    EXPECT_FALSE(read_frame_head("0 " + longest, 0));
}

TEST(ReplyFrame, AnArrayTheCallSentIsReferredToNotCarried)
{
    std::vector<uint8_t> const picture = {0x89, 'P', 'N', 'G', 1, 2, 3};
    std::vector<uint8_t> const other = {0x89, 'P', 'N', 'G', 1, 2, 4};  // same size, one byte apart
    std::vector<uint8_t> const empty;
    // The order matters, since a reference is an index into this list: other is 0 and picture is
    // 1.
    std::vector<std::span<uint8_t const>> const sent = {other, picture};
    auto frame = reply_frame(40, {picture, {9, 9}, empty, other}, sent);
    // The 40 is passed in and comes first. Then picture is found as =1, the two new bytes are
    // given by their length 2, the empty array by 0, and other as =0. Matching on size alone would
    // have mixed up the two pictures, which differ in their last byte.
    EXPECT_EQ(frame.head, "40 =1 2 0 =0\n");
    // Carried lists places in the reply's own arrays, not in sent: places 1 and 2 hold the new
    // bytes and the empty array.
    EXPECT_EQ(frame.carried, (std::vector<size_t>{1, 2}));
    // Nothing sent: every array is carried.
    auto alone = reply_frame(7, {picture}, {});
    EXPECT_EQ(alone.head, "7 7\n");
    EXPECT_EQ(alone.carried, (std::vector<size_t>{0}));
    // With no arrays in the reply the head is the first length alone, whatever the call had sent.
    EXPECT_EQ(reply_frame(0, {}, sent).head, "0\n");
}
