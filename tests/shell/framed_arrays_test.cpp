// Byte arrays beside the call's text (the window's framed calls) through the
// real channel and dispatcher: a mark must mean exactly the JSON array of
// its bytes, for what is stored, for what is answered and for every refusal.
#include "shell/channel.h"

#include "contract/json_writer.h"
#include "shell/fake_platform.h"
#include "support/catalogue_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Reply {
    bool ok = false;
    std::string json;
    std::vector<std::vector<uint8_t>> arrays;  // the reply's, beside the text
};

std::string json_array(std::vector<uint8_t> const& bytes)
{
    JsonWriter writer;
    writer.bytes(bytes);
    return writer.release();
}

std::string mark(size_t index) { return "\"\\udc00" + std::to_string(index) + "\""; }

// A template's "@k" written as array k's JSON array, or as its mark.
std::string fill(std::string text, std::vector<std::vector<uint8_t>> const& arrays, bool marks)
{
    for (size_t k = arrays.size(); k-- > 0;) {
        std::string const at = "@" + std::to_string(k);
        std::string const by = marks ? mark(k) : json_array(arrays[k]);
        for (size_t p = text.find(at); p != std::string::npos; p = text.find(at, p + by.size()))
            text.replace(p, at.size(), by);
    }
    return text;
}

// The reply's text with each mark written as its array: what the JSON form answers.
std::string expanded(Reply const& reply)
{
    std::string text = reply.json;
    for (size_t k = reply.arrays.size(); k-- > 0;) {
        size_t at = text.find(mark(k));
        EXPECT_NE(at, std::string::npos) << "no mark for array " << k;
        if (at != std::string::npos)
            text.replace(at, mark(k).size(), json_array(reply.arrays[k]));
    }
    return text;
}

// The stamp of a write, the one part two databases answer differently.
std::string without_stamps(std::string text)
{
    return std::regex_replace(text, std::regex(R"("updatedAt":"[^"]*")"), R"("updatedAt":"")");
}

class Window {
public:
    Window() { EXPECT_TRUE(state.register_database(must(init_database(folder.path())))); }

    Reply call(std::string_view name, std::string const& args) { return send(name, args, nullptr); }

    Reply call_framed(std::string_view name, std::optional<std::string> const& args, std::vector<std::vector<uint8_t>> const& sent)
    {
        FramedArrays framed;
        for (auto const& array : sent)
            framed.sent.emplace_back(array);
        return send(name, args, &framed);
    }

private:
    TempDataFolder folder;

    Reply send(std::string_view name, std::optional<std::string> const& args, FramedArrays* framed)
    {
        Reply reply;
        int count = 0;
        channel.handle(name, args ? std::optional<std::string_view>(*args) : std::nullopt, {CallContext::Local, "main"}, [&](bool ok, std::string json) {
            reply.ok = ok;
            reply.json = std::move(json);
            if (framed)
                reply.arrays = std::move(framed->reply);  // in place before the answer
            ++count;
        }, framed);
        EXPECT_EQ(count, 1);
        return reply;
    }

    AppDescription description = build_app_context({});
    AppState state;
    FakePlatform platform;
    CommandChannel channel{description, state, AppHandle{std::nullopt, "0.1.5"}, platform};
};

constexpr size_t five_mib = 5'242'880;

std::string const product_args = R"({"input":{"product":{"name":"Nước suối","barcode":"","salePrice":6000,"latestCost":4200,)"
                                 R"("stock":5,"unit":"Chai","lowStock":1,"status":"active","conversionUnits":[]},)"
                                 R"("images":[{"originalName":"a.jpg","mimeType":"image/jpeg","bytes":@0},)"
                                 R"({"originalName":"b.png","mimeType":"image/png","bytes":@1}],"coverImageIndex":1}})";

std::string qr_args(std::string_view bank = R"("Ngân hàng A")", std::string_view picture = "@0")
{
    return R"({"input":{"bankName":)" + std::string(bank) + R"(,"accountNumber":"0123","accountHolder":"AN","qrImageMimeType":"image/png","qrImageBytes":)"
        + std::string(picture) + R"(,"removeImage":false}})";
}

}  // namespace

// Each call runs on two fresh databases, once with JSON arrays and once with
// the arrays beside the text: the answers (a reply's marks written out) are
// the same, byte for byte, and so is what each database then holds.
TEST(FramedArrays, AMarkReadsAndAnswersAsItsJsonArray)
{
    struct Case {
        char const* label;
        char const* command;
        std::string args;
        std::vector<std::vector<uint8_t>> arrays;
        bool ok;
    };
    std::vector<uint8_t> const big_png = png_bytes(five_mib);
    Case const cases[] = {
        {"two pictures, one of the largest size", "product_create", product_args, {jpeg_bytes(), big_png}, true},
        {"a picture one byte too large", "product_create", product_args, {jpeg_bytes(), png_bytes(five_mib + 1)}, false},
        {"an empty picture", "product_create", product_args, {{}, png_bytes()}, false},
        {"a picture that is no picture", "product_create", product_args, {jpeg_bytes(), {1, 2, 3}}, false},
        {"the QR picture", "settings_qr_update", qr_args(), {big_png}, true},
        {"a QR picture one byte too large", "settings_qr_update", qr_args(), {png_bytes(five_mib + 1)}, false},
        {"bytes where a text belongs", "settings_qr_update", qr_args("@0", "@1"), {{65, 66}, png_bytes()}, false},
        {"bytes where the input belongs", "settings_qr_update", R"({"input":@0})", {{137, 80}}, false},
        {"no bytes where the input belongs", "settings_qr_update", R"({"input":@0})", {{}}, false},
        {"bytes where an integer belongs", "product_image_read", R"({"imageId":@0})", {{1}}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        Window plain;
        Window framed;
        Reply by_json = plain.call(c.command, fill(c.args, c.arrays, false));
        Reply by_marks = framed.call_framed(c.command, fill(c.args, c.arrays, true), c.arrays);
        EXPECT_EQ(by_json.ok, c.ok) << by_json.json.substr(0, 300);
        EXPECT_EQ(by_marks.ok, by_json.ok);
        EXPECT_TRUE(by_json.arrays.empty());
        EXPECT_EQ(without_stamps(expanded(by_marks)), without_stamps(by_json.json));
        if (!by_marks.ok) {
            EXPECT_TRUE(by_marks.arrays.empty());
        }

        // What was stored reads back the same through either form.
        for (auto const& [command, args] : {std::pair{"settings_get", std::string("{}")}, {"product_image_read", R"({"imageId":2})"}}) {
            Reply stored_plain = plain.call(command, args);
            Reply stored_framed = framed.call_framed(command, args, {});
            EXPECT_EQ(without_stamps(expanded(stored_framed)), without_stamps(stored_plain.json)) << command;
            EXPECT_EQ(without_stamps(framed.call(command, args).json), without_stamps(stored_plain.json)) << command;
        }
    }
}

// The replies' arrays go beside the text only for a framed call, and the
// largest picture comes back whole.
TEST(FramedArrays, ARepliesArraysLeaveTheTextOnlyForAFramedCall)
{
    Window window;
    std::vector<uint8_t> const big_png = png_bytes(five_mib);
    ASSERT_TRUE(window.call_framed("product_create", fill(product_args, {jpeg_bytes(), big_png}, true), {jpeg_bytes(), big_png}).ok);
    Reply read = window.call_framed("product_image_read", R"({"imageId":2})", {});
    ASSERT_TRUE(read.ok) << read.json;
    EXPECT_EQ(read.json, R"({"mimeType":"image/png","bytes":)" + mark(0) + "}");
    ASSERT_EQ(read.arrays.size(), 1u);
    EXPECT_EQ(read.arrays[0], big_png);
    Reply plain = window.call("product_image_read", R"({"imageId":2})");
    EXPECT_EQ(plain.json, R"({"mimeType":"image/png","bytes":)" + json_array(big_png) + "}");
}

// A page can make the program read only the arrays it sent, each once and in
// order (the order the page's encoder writes them): any other mark stays the
// lone surrogate it is and is refused where it stands; an array the text does
// not mark refuses the call.
TEST(FramedArrays, OnlyTheNextSentArraysMarkIsTaken)
{
    std::string const unused = "\"invalid call: a byte array sent beside the arguments is not marked in them\"";
    struct Case {
        char const* label;
        char const* command;
        std::optional<std::string> args;  // none: the call carries no argument text
        size_t sent;
        std::string refusal;  // empty: the lone surrogate refused at the mark numbered `refused_mark`
        size_t refused_mark = 0;
    };
    std::string const qr = fill(qr_args(), {{}}, true);
    auto marked = [](std::string text, std::string const& from, std::string const& to) {
        return std::regex_replace(text, std::regex(from), to);
    };
    Case const cases[] = {
        {"a mark past the arrays sent", "settings_qr_update", marked(qr, "udc000", "udc001"), 1, ""},
        {"a mark with no array sent", "settings_qr_update", qr, 0, ""},
        {"the marks out of order", "product_create",
            marked(marked(marked(fill(product_args, {{}, {}}, true), "udc000", "udc00T"), "udc001", "udc000"), "udc00T", "udc001"), 2, ""},
        {"one array marked twice", "settings_qr_update", fill(qr_args("@0"), {{}}, true), 1, "", 1},
        {"a mark with a leading zero", "settings_qr_update", marked(qr, "udc000", "udc0000"), 1, ""},
        {"an array sent but not marked", "settings_qr_update", fill(qr_args(), {png_bytes()}, false), 1, unused},
        {"two sent, one marked", "settings_qr_update", qr, 2, unused},
        {"arrays sent to a service", "shell.app.version", "{}", 1, unused},
        {"arrays sent without an argument text", "units_list", std::nullopt, 1, unused},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        Window window;
        std::vector<std::vector<uint8_t>> const sent(c.sent, png_bytes());
        Reply reply = window.call_framed(c.command, c.args, sent);
        EXPECT_FALSE(reply.ok);
        EXPECT_TRUE(reply.arrays.empty());
        if (c.refusal.empty()) {
            size_t at = c.args->find("\\udc00");
            for (size_t n = 0; n < c.refused_mark; ++n)
                at = c.args->find("\\udc00", at + 1);
            // The parser stops just past the escape's four digits.
            EXPECT_EQ(reply.json, "\"command " + std::string(c.command)
                    + " received arguments that are not valid JSON: lone trailing surrogate in hex escape at byte " + std::to_string(at + 6) + "\"");
            if (c.refused_mark == 0) {
                EXPECT_EQ(reply.json, window.call(c.command, *c.args).json);  // as without arrays
            }
        } else {
            EXPECT_EQ(reply.json, c.refusal);
        }
        // Nothing was stored.
        Reply settings = window.call("settings_get", "{}");
        EXPECT_NE(settings.json.find(R"("qrImageBytes":[])"), std::string::npos);
    }
}

// No text the writer writes can pass for a mark: it writes well-formed
// UTF-8 only, so a lone surrogate never leaves it.
TEST(FramedArrays, NoWrittenTextIsAMark)
{
    for (std::string_view text : {"\xED\xB0\x80" "0", "\\udc000", "\xED\xA0\x80\xED\xB0\x80"}) {
        JsonWriter writer;
        writer.text(text);
        EXPECT_EQ(writer.buffer().find("\"\\udc00"), std::string::npos) << writer.buffer();
    }
}
