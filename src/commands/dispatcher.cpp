// The command table: the only place where a command's name meets its body.
// A command enters the table together with its body; until then its name is
// answered like any unknown name. Each line takes the arguments in the
// command's own order (the first refusal ends the call before the command
// runs), calls the body and hands its outcome to the reply step.
#include "commands/dispatcher.h"

#include "commands/arguments.h"
#include "commands/backup_commands.h"
#include "commands/reply.h"
#include "products/catalogue_commands.h"
#include "update/update_runtime_info.h"

#include <array>
#include <variant>

namespace {

using Serve = CommandReply (*)(CommandContext const&);

struct CommandLine {
    std::string_view name;
    Serve serve;
};

// clang-format off
constexpr CommandLine command_table[] = {
    {"backups_list", [](CommandContext const& c) { auto db = TAKE(c.database()); return reply_with_list(backups_list(*db)); }},
    {"backup_create", [](CommandContext const& c) { auto db = TAKE(c.database()); return reply_with_record(backup_create(*db)); }},
    {"units_list", [](CommandContext const& c) { auto db = TAKE(c.database()); return reply_with_list(units_list(*db)); }},
    {"unit_create", [](CommandContext const& c) { auto db = TAKE(c.database()); auto name = TAKE(c.text("name")); return reply_with_record(unit_create(*db, name)); }},
    {"products_list", [](CommandContext const& c) { auto db = TAKE(c.database()); return reply_with_list(products_list(*db)); }},
    {"product_create", [](CommandContext const& c) { auto db = TAKE(c.database()); auto input = TAKE(c.input<CreateProductInput>("input")); return reply_with_record(product_create(*db, input)); }},
    {"product_update", [](CommandContext const& c) { auto db = TAKE(c.database()); auto input = TAKE(c.input<UpdateProductInput>("input")); return reply_with_record(product_update(*db, input)); }},
    {"product_adjust_stock", [](CommandContext const& c) { auto db = TAKE(c.database()); auto input = TAKE(c.input<StockAdjustmentInput>("input")); return reply_with_record(product_adjust_stock(*db, input)); }},
    {"products_set_status", [](CommandContext const& c) { auto db = TAKE(c.database()); auto input = TAKE(c.input<ProductStatusInput>("input")); return reply_with_record(products_set_status(*db, input)); }},
    {"product_image_read", [](CommandContext const& c) { auto db = TAKE(c.database()); auto image_id = TAKE(c.integer("imageId")); return reply_with_record(product_image_read(*db, image_id)); }},
    {"update_runtime_info", [](CommandContext const& c) { auto const& app = c.app(); auto db = TAKE(c.database()); return reply_with_record(update_runtime_info(app, *db)); }},
};
// clang-format on

}

std::string state_not_managed_text(std::string_view key, std::string_view command)
{
    std::string out = "state not managed for field `";
    out += key;
    out += "` on command `";
    out += command;
    out += "`. The state must be registered before this command is used.";
    return out;
}

DecodedArgument<std::shared_ptr<Database const>> CommandContext::database() const
{
    // Any `database` key that the page sends is ignored.
    if (auto db = m_state.database())
        return {std::move(db), {}};
    return {std::nullopt, state_not_managed_text("database", m_name)};
}

CommandReply command_not_found_reply(std::string_view name)
{
    std::string text = "Command ";
    text += name;
    text += " not found";
    return refusal_reply(text);
}

std::optional<CommandReply> dispatch_command(CommandCall const& call, AppState const& state, AppHandle const& app)
{
    CommandLine const* line = nullptr;
    for (auto const& candidate : command_table) {
        if (candidate.name == call.name) {
            line = &candidate;
            break;
        }
    }
    if (!line)
        return std::nullopt;

    // The argument object is read once per call.
    CommandArguments args;
    std::optional<JsonValue> parsed;
    if (!call.args_json) {
        args.bytes_payload = true;
    } else {
        auto outcome = parse_json(*call.args_json);
        if (auto const* error = std::get_if<JsonParseError>(&outcome))
            return refusal_reply("command " + std::string(call.name) + " received arguments that are not valid JSON: " + error->message
                                 + " at byte " + std::to_string(error->offset));
        parsed = std::move(std::get<JsonValue>(outcome));
        args.value = &*parsed;
    }
    CommandContext context(line->name, state, app, args);
    return line->serve(context);
}
