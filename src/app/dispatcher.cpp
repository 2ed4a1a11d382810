// The command table: the only place where a command's name meets its body.
// A command enters the table together with its body; until then its name is
// answered like any unknown name. A line is the name and `serve<body>`: the
// body's parameter types say which arguments are taken, in their order, and
// its result type which reply it makes (app/command_context.h). A new command:
//     {"sale_order_get", serve<sale_order_get>},
// for `Result<SaleOrder> sale_order_get(Database const&, OrderIdArg)`.
#include "app/dispatcher.h"

#include "app/command_context.h"
#include "debts/debt_commands.h"
#include "products/catalogue_commands.h"
#include "purchases/purchase_commands.h"
#include "today/backup_commands.h"
#include "update/update_runtime_info.h"

#include <array>
#include <variant>

namespace {

using Serve = CommandReply (*)(CommandContext const&);

struct CommandLine {
    std::string_view name;
    Serve serve;
};

constexpr CommandLine command_table[] = {
    {"backups_list", serve<backups_list>},
    {"backup_create", serve<backup_create>},
    {"units_list", serve<units_list>},
    {"unit_create", serve<unit_create>},
    {"products_list", serve<products_list>},
    {"product_create", serve<product_create>},
    {"product_update", serve<product_update>},
    {"product_adjust_stock", serve<product_adjust_stock>},
    {"products_set_status", serve<products_set_status>},
    {"product_image_read", serve<product_image_read>},
    {"purchase_products_list", serve<purchase_products_list>},
    {"purchase_create", serve<purchase_create>},
    {"purchase_history_list", serve<purchase_history_list>},
    {"purchase_get", serve<purchase_get>},
    {"debt_accounts_list", serve<debt_accounts_list>},
    {"debt_account_create", serve<debt_account_create>},
    {"debt_history_list", serve<debt_history_list>},
    {"debt_transaction_record", serve<debt_transaction_record>},
    {"debt_balance_adjust", serve<debt_balance_adjust>},
    {"update_runtime_info", serve<update_runtime_info>},
};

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

std::vector<std::string_view> command_names()
{
    std::vector<std::string_view> names;
    for (auto const& line : command_table)
        names.push_back(line.name);
    return names;
}
