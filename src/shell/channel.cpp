/*
 * Answers the page's calls with JSON text and pushes events back to it. calling_context rates the
 * caller for the gate in CommandChannel::handle, which then sends names under the service prefix
 * to serve_operation and the rest to dispatch_command. Listeners registered through
 * shell.event.listen stay in m_listeners, where deliver_event looks them up. The functions at the
 * end read and write the head line that gives the sizes of a JSON text and the byte arrays sent
 * beside it.
 */
#include "shell/channel.h"

#include "config/assets.h"
#include "contract/json_escape.h"
#include "contract/json_writer.h"
#include "lib/message_template.h"
#include "settings/settings_commands.h"
#include "shell/shell_messages.h"
#include "today/today_commands.h"

#include <nlohmann/json.hpp>

#include <cstring>

#include <unistd.h>

namespace {

// Absent arguments count as an empty object, so operations without any need no special case.
// Parsing runs with exceptions off: broken JSON comes back as discarded and is refused like an
// array or a bare value.
Result<nlohmann::json, Refusal> parse_args(std::string_view name, std::optional<std::string_view> args_json)
{
    if (!args_json)
        return nlohmann::json::object();
    auto parsed = nlohmann::json::parse(args_json->begin(), args_json->end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return Refusal {fill_template(shell_messages::args_not_object_template, {name})};
    return parsed;
}

// A missing key and a value that is not a string look the same to the caller, which chooses a
// default or a refusal.
std::optional<std::string> text_arg(nlohmann::json const& args, char const* key)
{
    auto found = args.find(key);
    if (found == args.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// The text under the key, or the refusal given.
Result<std::string, Refusal> required_text_arg(nlohmann::json const& args, char const* key, char const* refusal)
{
    if (auto text = text_arg(args, key))
        return std::move(*text);
    return Refusal {refusal};
}

Result<int64_t, Refusal> required_integer_arg(nlohmann::json const& args, char const* key, char const* refusal)
{
    // Only JSON integers pass: 3 is taken, 3.0 and "3" are refused.
    auto found = args.find(key);
    if (found == args.end() || !found->is_number_integer())
        return Refusal {refusal};
    return found->get<int64_t>();
}

// The one path of shell.opener.reveal.
Result<std::string, Refusal> single_path_arg(nlohmann::json const& args)
{
    auto paths = args.find("paths");
    if (paths == args.end() || !paths->is_array() || paths->size() != 1 || !(*paths)[0].is_string())
        return Refusal {shell_messages::reveal_paths_invalid};
    return (*paths)[0].get<std::string>();
}

}  // namespace

// Only backup files are shown, named "backups/<file name>" as the history
// stores them: the same canonical-parent check as the restore, so a row of a
// restored database can never point the file manager elsewhere.
Result<std::string, Refusal> CommandChannel::confined_backup_path(std::string const& requested) const
{
    // The prefix is cut off before the lookup: "backups/a.db" is looked up as "a.db", and
    // "backups/" alone is refused because no name is left.
    constexpr std::string_view prefix = "backups/";
    auto db = m_state.database();
    if (!db || !requested.starts_with(prefix) || requested.size() == prefix.size())
        return Refusal {shell_messages::file_path_invalid};
    auto file = locate_backup_file(*db, requested.substr(prefix.size()));
    if (file.is_error())
        return Refusal {file.error().message};
    return file.value().string();
}

// The answer of a platform that does not override printing: the call is refused, but respond is
// still called, so the page is not left waiting.
void ShellPlatform::print_page(PrintRequest, Responder respond)
{
    respond(false, json_string(fill_template(shell_messages::operation_not_provided_template, {print_operation})));
}

bool is_own_page(char const* uri)
{
    if (!uri)
        return false;
    std::string_view const u = uri;
    if (!u.starts_with(asset_origin))
        return false;
    // A prefix match alone would also take a longer host name that merely begins with the origin.
    // The origin must therefore end the address or be followed by a path, a query or a fragment.
    return u.size() == asset_origin.size() || u[asset_origin.size()] == '/' || u[asset_origin.size()] == '?'
        || u[asset_origin.size()] == '#';
}

CallContext calling_context(CallerFacts const& facts)
{
    if (!facts.from_our_view || !is_own_page(facts.view_uri))
        return CallContext::Remote;
    // A stated origin must equal ours exactly. A missing one is accepted unless the caller's facts
    // say that it had to be stated.
    if (facts.origin ? std::string_view(facts.origin) != asset_origin : facts.must_state_origin)
        return CallContext::Remote;
    return CallContext::Local;
}

std::string json_string(std::string_view text)
{
    JsonWriter writer;
    writer.text(text);  // a byte that is not UTF-8 becomes U+FFFD
    return writer.release();
}

// The json is inserted as it stands, so it must already be valid JSON: true with "null" gives
// {"ok":true,"value":null}. Plain text has to go through json_string first.
std::string envelope_text(bool ok, std::string_view json)
{
    std::string envelope(ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":");
    envelope.reserve(envelope.size() + json.size() + 1);
    envelope += json;
    envelope += '}';
    return envelope;
}

std::optional<std::string> ascii_json_text(std::string_view json)
{
    std::string out;
    // A quarter more than the input leaves room for escapes; a text that needs more simply grows
    // the string.
    out.reserve(json.size() + json.size() / 4);
    if (append_json_escaped(out, json, JsonEscape::Ascii))
        return std::nullopt;
    return out;
}

// m_updater is built from m_app, since the parameter app has been moved from by then. This relies
// on m_app being declared before m_updater in the class.
CommandChannel::CommandChannel(AppDescription const& description, AppState const& state, AppHandle app, ShellPlatform& platform)
    : m_description(description), m_state(state), m_app(std::move(app)), m_platform(platform),
      // Downloads go where the preflight measured the free space: the data folder.
      m_updater(updater_settings_from(description, m_app),
          m_app.data_dir.value_or(std::filesystem::temp_directory_path()) / "updates", platform)
{
}

void CommandChannel::handle(std::string_view name, std::optional<std::string_view> args_json, CallSource source, Responder respond,
                            FramedArrays* framed)
{
    // The gate comes before everything else, so a refused call reaches neither a service operation
    // nor a command.
    if (auto passed = pass_gate(name, source.context, source.window_label); passed.is_error()) {
        respond(false, json_string(passed.error().text));
        return;
    }
    if (name.starts_with(service_prefix)) {
        // No service operation takes a byte array.
        if (framed && !framed->sent.empty()) {
            respond(false, json_string(dispatcher_messages::unused_byte_arrays));
            return;
        }
        call_service(name, args_json, std::move(respond));
        return;
    }
    CommandCall call{name, args_json, framed};
    // No reply means that no command has this name; a command that failed still gives a reply,
    // with ok false.
    std::optional<CommandReply> reply = dispatch_command(call, m_state, m_app);
    if (!reply)
        reply = command_not_found_reply(name);
    respond(reply->ok, std::move(reply->json));
}

bool CommandChannel::deliver_event(std::string_view name, std::string const& payload)
{
    bool heard = false;
    for (auto const& [id, event] : m_listeners) {
        if (event != name)
            continue;
        heard = true;
        // Each listener of the event gets its own script carrying its id. The payload is pasted in
        // unquoted and must be JSON; the name is quoted by json_string.
        m_platform.evaluate_in_page("window.dispatchEvent(new CustomEvent(\"velm:shell-event\", { detail: { event: "
            + json_string(name) + ", id: " + std::to_string(id) + ", payload: " + payload + " } }));");
    }
    return heard;
}

bool CommandChannel::deliver_close_request()
{
    // False tells the caller that no listener in the page has heard the request.
    return deliver_event(close_requested_event, "null");
}

bool CommandChannel::deliver_print_scans(std::vector<std::string> const& codes)
{
    // The codes "A1" and "B2" become {"codes":["A1","B2"]}; an empty list still sends an empty
    // array.
    JsonWriter payload;
    payload.begin_object();
    payload.key("codes");
    payload.begin_array();
    for (auto const& code : codes)
        payload.text(code);
    payload.end_array();
    payload.end_object();
    return deliver_event(print_scans_event, payload.release());
}

void CommandChannel::call_service(std::string_view name, std::optional<std::string_view> args_json, Responder respond)
{
    // respond goes by reference because it is still needed here after a refusal. The branches of
    // serve_operation refuse before they answer or give respond away, so the call is not answered
    // twice.
    if (auto served = serve_operation(name, args_json, respond); served.is_error())
        respond(false, json_string(served.error().text));
}

// A returned refusal is answered by call_service. Success means that respond has been called or
// handed on to be called later, so a new branch must do one or the other, never both.
Result<void, Refusal> CommandChannel::serve_operation(
    std::string_view name, std::optional<std::string_view> args_json, Responder& respond)
{
    nlohmann::json const args = TRY(parse_args(name, args_json));

    if (name == "shell.event.listen") {
        std::string event = TRY(required_text_arg(args, "event", shell_messages::listen_event_missing));
        // The counter only goes up, so an id is not given out again after unlisten and a late
        // unlisten cannot remove a newer listener.
        int64_t id = m_next_listener++;
        m_listeners.emplace(id, std::move(event));
        respond(true, std::to_string(id));
    } else if (name == "shell.event.unlisten") {
        int64_t id = TRY(required_integer_arg(args, "eventId", shell_messages::unlisten_id_missing));
        // Erasing an unknown id does nothing, so repeating an unlisten also answers null.
        m_listeners.erase(id);
        respond(true, "null");
    } else if (name == "shell.window.destroy") {
        // A missing label means this window; any other label than its own is refused.
        auto label = text_arg(args, "label").value_or(m_description.window.label);
        if (label != m_description.window.label)
            return Refusal {fill_template(shell_messages::window_not_found_template, {label})};
        // Answered first, because destroying the window takes away the page that waits for the
        // answer.
        respond(true, "null");
        m_platform.destroy_window();
    } else if (name == "shell.app.version") {
        respond(true, json_string(m_description.version));
    } else if (name == "shell.app.name") {
        respond(true, json_string(m_description.product_name));
    } else if (name == "shell.app.identifier") {
        respond(true, json_string(m_description.identifier));
    } else if (name == "shell.opener.reveal") {
        std::string requested = TRY(single_path_arg(args));
        std::string file = TRY(confined_backup_path(requested));
        // The callback holds its own copy of respond, so it can answer after this function has
        // returned.
        m_platform.reveal_in_file_manager(std::move(file), [respond](Result<void, Refusal> shown) {
            if (shown.is_error())
                respond(false, json_string(shown.error().text));
            else
                respond(true, "null");
        });
    } else if (name == "shell.opener.open") {
        // Granted without any allowed address: it opens none.
        return Refusal {fill_template(shell_messages::open_url_refused_template, {text_arg(args, "url").value_or("")})};
    } else if (name == "shell.process.restart") {
        // Checked before the answer: once it is sent the window goes.
        if (::access(m_platform.executable_path().c_str(), X_OK) != 0)
            return Refusal {fill_template(shell_messages::restart_failed_template, {m_platform.executable_path().string()})};
        respond(true, "null");
        m_platform.restart();
    } else if (name == print_operation) {
        // The saved name is a convenience: without a database or with settings that cannot be
        // read, the request goes on as parsed.
        PrintRequest request = TRY(parse_print_request(args));
        // The dialog opens on the shop's receipt printer: its name as last saved.
        if (request.paper == PaperKind::Receipt80)
            if (auto db = m_state.database())
                if (auto settings = settings_get(*db); !settings.is_error())
                    request.receipt_printer = std::move(settings.value().printer_name);
        m_platform.print_page(std::move(request), std::move(respond));
    } else if (!m_updater.handle(name, args, respond)) {  // shell.updater.* and shell.resources.close
        return Refusal {fill_template(shell_messages::operation_not_provided_template, {name})};
    }
    return {};
}

size_t FrameHead::body_size() const
{
    // For a head from read_frame_head the sum stays within the body limit it was read with.
    size_t sum = 0;
    for (size_t part : parts)
        sum += part;
    return sum;
}

// Reads a line of lengths separated by single blanks: "12 5" and a line feed give size 5, parts 12
// and 5, and a body of 17 bytes. The line feed must lie within the first frame_head_limit bytes;
// anything malformed gives nullopt.
std::optional<FrameHead> read_frame_head(std::string_view start, size_t body_limit)
{
    size_t const end = start.substr(0, frame_head_limit).find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    FrameHead head;
    head.size = end + 1;
    size_t body = 0;
    size_t at = 0;
    while (true) {
        // When no digit is found, digits stays at at. That refuses an empty line, a leading or
        // trailing blank and two blanks in a row.
        size_t digits = at;
        while (digits < end && start[digits] >= '0' && start[digits] <= '9')
            ++digits;
        // One length: digits, no leading zero unless it is "0", and each
        // within what is left of the limit, so the sum cannot overflow.
        if (digits == at || (start[at] == '0' && digits - at > 1) || digits - at > 19)
            return std::nullopt;
        size_t value = 0;
        for (size_t i = at; i < digits; ++i)
            value = value * 10 + size_t(start[i] - '0');
        // Compared by subtraction, as body never exceeds body_limit: with a limit of 20 and 12
        // already taken, 8 still fits and 9 is refused.
        if (value > body_limit - body)
            return std::nullopt;
        body += value;
        head.parts.push_back(value);
        if (digits == end)
            return head;
        if (start[digits] != ' ')
            return std::nullopt;
        at = digits + 1;
    }
}

// Writes the head of a reply and lists the arrays that must follow it. An array equal to one the
// page sent is named by that one's index instead of being carried again: with a text of 10 bytes,
// a first array equal to sent[1] and a new second one of 4 bytes, the head is "10 =1 4" and
// carried holds 1.
ReplyFrame reply_frame(size_t text_size, std::vector<std::vector<uint8_t>> const& arrays,
                       std::vector<std::span<uint8_t const>> const& sent)
{
    ReplyFrame frame;
    frame.head = std::to_string(text_size);
    for (size_t i = 0; i < arrays.size(); ++i) {
        auto const& array = arrays[i];
        size_t k = 0;
        // Sizes are compared first, so memcmp reads equal lengths, and two empty arrays match
        // without it, since their data pointers may be null. k stops at the first match, or at
        // sent.size() when there is none.
        while (k < sent.size()
            && !(sent[k].size() == array.size() && (array.empty() || std::memcmp(sent[k].data(), array.data(), array.size()) == 0)))
            ++k;
        if (k < sent.size()) {
            frame.head += " =" + std::to_string(k);
        } else {
            frame.head += " " + std::to_string(array.size());
            frame.carried.push_back(i);
        }
    }
    frame.head += '\n';
    return frame;
}
