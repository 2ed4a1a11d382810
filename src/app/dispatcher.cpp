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
#include "sales/sales_commands.h"
#include "today/backup_commands.h"
#include "today/today_commands.h"
#include "settings/settings_commands.h"
#include "update/update_commands.h"
#include "update/update_runtime_info.h"

#include <new>

namespace {

struct CommandLine {
    std::string_view name;
    CommandServing serving;
};

constexpr CommandLine command_table[] = {
    {"backups_list", serve<backups_list>},
    {"backup_create", serve<backup_create>},
    {"backup_restore", serve<backup_restore>},
    {"today_expense_create", serve<today_expense_create>},
    {"today_dashboard", serve<today_dashboard>},
    {"report_summary", serve<report_summary>},
    {"units_list", serve<units_list>},
    {"unit_create", serve<unit_create>},
    {"products_list", serve<products_list>},
    {"product_create", serve<product_create>},
    {"product_update", serve<product_update>},
    {"product_adjust_stock", serve<product_adjust_stock>},
    {"products_set_status", serve<products_set_status>},
    {"product_image_read", serve<product_image_read>},
    {"purchase_products_list", serve<purchase_products_list>},
    {"purchase_products_version", serve<purchase_products_version>},
    {"purchase_create", serve<purchase_create>},
    {"purchase_history_list", serve<purchase_history_list>},
    {"purchase_get", serve<purchase_get>},
    {"debt_accounts_list", serve<debt_accounts_list>},
    {"debt_account_create", serve<debt_account_create>},
    {"debt_history_list", serve<debt_history_list>},
    {"debt_transaction_record", serve<debt_transaction_record>},
    {"debt_balance_adjust", serve<debt_balance_adjust>},
    {"settings_get", serve<settings_get>},
    {"settings_store_update", serve<settings_store_update>},
    {"settings_printer_update", serve<settings_printer_update>},
    {"settings_qr_update", serve<settings_qr_update>},
    {"sales_products_list", serve<sales_products_list>},
    {"sale_drafts_list", serve<sale_drafts_list>},
    {"sale_draft_save", serve<sale_draft_save>},
    {"sale_draft_delete", serve<sale_draft_delete>},
    {"sale_checkout", serve<sale_checkout>},
    {"sales_history_list", serve<sales_history_list>},
    {"sale_order_get", serve<sale_order_get>},
    {"sale_return", serve<sale_return>},
    {"update_runtime_info", serve<update_runtime_info>},
    {"update_preflight_download", serve<update_preflight_download>},
    {"update_prepare_install", serve<update_prepare_install>},
    {"update_mark_installing", serve<update_mark_installing>},
    {"update_mark_install_failed", serve<update_mark_install_failed>},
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

Result<std::shared_ptr<Database const>, Refusal> CommandContext::database() const
{
    // Any `database` key that the page sends is ignored.
    if (auto db = m_state.database())
        return db;
    return Refusal {state_not_managed_text("database", m_name)};
}

CommandReply command_not_found_reply(std::string_view name)
{
    std::string text = "Command ";
    text += name;
    text += " not found";
    return refusal_reply(text);
}

namespace {

CommandReply serve_line(CommandLine const& line, CommandCall const& call, AppState const& state, AppHandle const& app)
{
    // The argument object is read once per call.
    CommandArguments args;
    std::optional<JsonValue> parsed;
    if (!call.args_json) {
        args.no_argument_text = true;
    } else {
        size_t used = 0;
        auto outcome = call.framed ? parse_json(*call.args_json, call.framed->sent, used) : parse_json(*call.args_json);
        if (outcome.is_error())
            return refusal_reply("command " + std::string(call.name) + " received arguments that are not valid JSON: "
                                 + outcome.error().message + " at byte " + std::to_string(outcome.error().offset));
        if (call.framed && used != call.framed->sent.size())
            return refusal_reply(dispatcher_messages::unused_byte_arrays);
        parsed = outcome.release_value();
        args.value = &*parsed;
    }
    if (call.framed && args.no_argument_text && !call.framed->sent.empty())
        return refusal_reply(dispatcher_messages::unused_byte_arrays);
    CommandContext context(line.name, state, app, args, call.framed ? &call.framed->reply : nullptr);
    return line.serving.serve(context);
}

}

std::optional<CommandReply> dispatch_command(CommandCall const& call, AppState const& state, AppHandle const& app)
{
    // A NUL would cut the name or the text wherever it is handed on as a C
    // string ("units_list\0x" running units_list): refused whole.
    if (call.name.find('\0') != std::string_view::npos || (call.args_json && call.args_json->find('\0') != std::string_view::npos))
        return refusal_reply(dispatcher_messages::nul_character);

    CommandLine const* line = nullptr;
    for (auto const& candidate : command_table) {
        if (candidate.name == call.name) {
            line = &candidate;
            break;
        }
    }
    if (!line)
        return std::nullopt;
    CommandReply reply;
    try {
        reply = serve_line(*line, call, state, app);
    } catch (std::bad_alloc const&) {
        // Unwinding rolled back any open transaction and removed written
        // files; the process goes on serving.
        reply = refusal_reply(dispatcher_messages::out_of_memory);
    }
    if (!reply.ok && call.framed)
        call.framed->reply.clear();  // a failure's text holds no mark
    return reply;
}

std::vector<std::string_view> command_names()
{
    std::vector<std::string_view> names;
    for (auto const& line : command_table)
        names.push_back(line.name);
    return names;
}

std::vector<CommandContract> command_contracts(RecordShapes& records)
{
    std::vector<CommandContract> contracts;
    for (auto const& line : command_table)
        contracts.push_back({line.name, line.serving.describe(records)});
    return contracts;
}
