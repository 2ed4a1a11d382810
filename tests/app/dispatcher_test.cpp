// The dispatcher's own answers: matching names, the state refusal, the
// argument object, and the shell's refusal texts.
#include "app/dispatcher.h"

#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// An empty result means that no command has this name; a refusal is a reply with ok false. Passing
// no args differs from passing "{}": the call then carries no argument text at all.
std::optional<CommandReply> call(AppState const& state, std::string_view name, std::optional<std::string_view> args = "{}")
{
    AppHandle app {std::nullopt, "0.1.5"};
    return dispatch_command(CommandCall {name, args}, state, app);
}

}

TEST(Dispatcher, NamesMatchWholeAndByteForByte)
{
    AppState state;
    // Near misses of real names: other case, a blank at either end, one letter short, one
    // character too many, and the empty name.
    for (std::string_view name : {"BACKUPS_LIST", "backups_list ", "backups_lis", " backups_list", "", "units_list_"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(call(state, name).has_value());
    }
    CommandReply refusal = command_not_found_reply("Units_List");
    EXPECT_FALSE(refusal.ok);
    EXPECT_EQ(refusal.json, R"("Command Units_List not found")");
    // The reply is a JSON string, so a quote inside the name has to come back escaped.
    EXPECT_EQ(command_not_found_reply("a\"b").json, R"("Command a\"b not found")");
}

TEST(Dispatcher, RefusesWithoutTheRegisteredState)
{
    // Nothing is registered here. The command is still found, so the answer is a refusal and not
    // an empty result.
    AppState state;
    auto reply = call(state, "backup_create");
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->json,
              R"("state not managed for field `database` on command `backup_create`. The state must be registered before this command is used.")");
}

TEST(Dispatcher, ServesTheBackupCommandsWhateverExtraKeysOrPayloadCame)
{
    TempDataFolder folder;
    AppState state;
    ASSERT_TRUE(state.register_database(must(init_database(folder.path()))));
    // Unknown keys, an array and absent arguments all get the same answer; "[]" is the empty
    // backup list of a new folder.
    for (auto args : {std::optional<std::string_view>("{}"), std::optional<std::string_view>(R"({"database":5,"x":[1.5]})"),
                      std::optional<std::string_view>("[]"), std::optional<std::string_view>()}) {
        auto reply = call(state, "backups_list", args);
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->ok);
        EXPECT_EQ(reply->json, "[]");
    }
    auto refused = call(state, "backups_list", "{\"a\":");
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->ok);
    // Only the start is compared, since the JSON parser's own wording follows. rfind from position
    // 0 can match nowhere else.
    EXPECT_EQ(refused->json.rfind("\"command backups_list received arguments that are not valid JSON: ", 0), 0u) << refused->json;
}

TEST(Dispatcher, RefusesANulInTheNameOrTheArguments)
{
    TempDataFolder folder;
    AppState state;
    ASSERT_TRUE(state.register_database(must(init_database(folder.path()))));
    std::string const refusal = refusal_reply(dispatcher_messages::nul_character).json;
    // The explicit lengths keep the bytes after the NUL, where a plain literal would end: 10 + 1 +
    // 1 = 12 for the name, 2 + 1 + 5 = 8 for the arguments.
    for (auto [name, args] : {std::pair {std::string_view("units_list\0x", 12), std::string_view("{}")},
                              std::pair {std::string_view("units_list"), std::string_view("{}\0 junk", 8)},
                              std::pair {std::string_view("\0", 1), std::string_view("{}")}}) {
        auto reply = call(state, name, args);
        ASSERT_TRUE(reply.has_value());
        EXPECT_FALSE(reply->ok);
        EXPECT_EQ(reply->json, refusal);
    }
}

TEST(Dispatcher, StoredTextThatIsNotUtf8AnswersTheInternalErrorAndStoresNothing)
{
    TempDataFolder folder;
    AppState state;
    ASSERT_TRUE(state.register_database(must(init_database(folder.path()))));
    Database const& db = *state.database();
    // 4E is "N"; C3 opens a two-byte UTF-8 sequence that never finishes. The CAST stores these
    // bytes as text without checking them.
    exec_sql(db, "UPDATE products SET name = CAST(x'4EC3' AS TEXT) WHERE id = 1");
    // Both values are taken before the calls, because the adjustment would add a movement and
    // change the stock if it were kept.
    int64_t const movements = count_rows(db, "inventory_movements");
    int64_t const stock = query_int(db, "SELECT stock FROM products WHERE id = 1");

    // The first command only reads the damaged name; the second also writes, so it shows whether a
    // late failure undoes earlier work.
    for (auto [name, args] : {std::pair {"products_list", "{}"},
                              std::pair {"product_adjust_stock", R"({"input":{"productId":1,"actualStock":40,"reason":"Kiểm kho"}})"}}) {
        SCOPED_TRACE(name);
        auto reply = call(state, name, args);
        ASSERT_TRUE(reply.has_value());
        EXPECT_FALSE(reply->ok);
        EXPECT_TRUE(reply->json.starts_with(R"({"code":"INTERNAL_ERROR")")) << reply->json;
    }
    // Read inside the transaction, so the adjustment was rolled back.
    EXPECT_EQ(count_rows(db, "inventory_movements"), movements);
    EXPECT_EQ(query_int(db, "SELECT stock FROM products WHERE id = 1"), stock);
}
