// The command channel and the shell's services, apart from any web view:
// every call from the page passes the gate, then goes to a service operation
// or to the dispatcher. A web view backend supplies a ShellPlatform and
// forwards each call with a Responder; nothing here includes GTK or WebKit.
#pragma once

#include "app/dispatcher.h"
#include "config/app_description.h"
#include "app/app_state.h"
#include "shell/print_request.h"
#include "shell/responder.h"
#include "shell/updater_service.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a web view backend does for the services.
class ShellPlatform {
public:
    virtual ~ShellPlatform() = default;
    virtual void evaluate_in_page(std::string script) = 0;
    // Runs `task` on the event loop; callable from any thread.
    virtual void run_on_main(std::function<void()> task) = 0;
    // The program's file as it was started: what an update replaces and a
    // restart execs.
    virtual std::filesystem::path const& executable_path() const = 0;
    // Later, on the event loop: the reply to the call goes out first.
    virtual void destroy_window() = 0;
    virtual void restart() = 0;
    // Calls `done` once: shown, or the refusal the page sees.
    virtual void reveal_in_file_manager(std::string path, std::function<void(Result<void, Refusal>)> done) = 0;
    // Calls `respond` once; a backend without printing refuses.
    virtual void print_page(PrintRequest request, Responder respond);
};

inline constexpr std::string_view close_requested_event = "shell://close-requested";
// The codes a barcode scanner typed while a print dialog was open, handed to
// the page once it closed: payload {"codes": [...]}, in the order scanned.
inline constexpr std::string_view print_scans_event = "shell://scanned-while-printing";

struct CallSource {
    CallContext context;
    std::string_view window_label;
};

// True for the program's own page: the asset origin, alone or followed by a
// path, a query or a fragment. Null is no page.
bool is_own_page(char const* uri);

// What a crossing tells about its caller; null: not told.
struct CallerFacts {
    bool from_our_view = false;   // the crossing came from this window's view
    char const* view_uri = nullptr;  // what that view shows now
    // The request's Origin header. A framed call is a fetch, which always
    // states one; a script message has no header.
    char const* origin = nullptr;
    bool must_state_origin = false;  // a framed call: without an origin it is not ours
};

// Who is calling, one rule for the script messages and the framed calls:
// Local only from this window's view, while it shows the program's own page,
// with no stated origin but the program's own. The view's URI names what its
// main frame shows, not who sent the call; the origin, set by the engine and
// not by the page, names the calling document. A script message reaches only
// the content manager of this window's view, from frames that show only our
// pages (the navigation policy) and it carries no header. The framed calls'
// scheme belongs to the whole web context: any of its views, frames or
// workers can POST there, so the view alone does not tell, and a framed call
// is ours only with our origin stated as well.
CallContext calling_context(CallerFacts const& facts);

class CommandChannel {
public:
    CommandChannel(AppDescription const& description, AppState const& state, AppHandle app, ShellPlatform& platform);

    // `respond` is called exactly once, now or later on the same thread.
    // `framed`: a framed call's byte arrays beside its text (contract/byte_arrays.h);
    // a command's reply puts its own there before `respond` is called.
    void handle(std::string_view name, std::optional<std::string_view> args_json, CallSource source, Responder respond,
                FramedArrays* framed = nullptr);

    // The window's close request: true when the page listens for it (the
    // window stays and the page decides), false when the window may close.
    bool deliver_close_request();

    // Scanned codes the print dialog held back, to the page's listeners of
    // print_scans_event; true when one listens.
    bool deliver_print_scans(std::vector<std::string> const& codes);

private:
    // The event to each of its listeners, `payload` a JSON value.
    bool deliver_event(std::string_view event, std::string const& payload);
    // The canonical path of a backup file, or the refusal.
    Result<std::string, Refusal> confined_backup_path(std::string const& requested) const;
    void call_service(std::string_view name, std::optional<std::string_view> args_json, Responder respond);
    // A refusal comes back before `respond` is called or handed on; an
    // operation that answers calls or hands it on itself.
    Result<void, Refusal> serve_operation(std::string_view name, std::optional<std::string_view> args_json, Responder& respond);

    AppDescription const& m_description;
    AppState const& m_state;
    AppHandle m_app;
    ShellPlatform& m_platform;
    std::map<int64_t, std::string> m_listeners;  // listener id -> event name
    UpdaterService m_updater;
    int64_t m_next_listener = 1;
};

std::string json_string(std::string_view text);

// The reply's envelope: {"ok":true,"value":…} or {"ok":false,"error":…}.
std::string envelope_text(bool ok, std::string_view json);

// The same JSON value in ASCII: every character beyond it written as its
// \u escape (a surrogate pair beyond U+FFFF), every other byte as it is.
// None when `json` is not well-formed UTF-8. JSON allows such characters
// only inside strings, so the text stays JSON and reads back to the same
// value; a web view holds an ASCII text in one byte a character, not two.
std::optional<std::string> ascii_json_text(std::string_view json);

// A framed call: a call that carries byte arrays crosses the window as one
// request body rather than as a script message, so its bytes never become
// engine strings: a head line of decimal lengths, "<text> <array>...\n",
// then the argument's JSON text with a mark for each array
// (contract/byte_arrays.h) and the arrays, one after the other. The reply is framed the same way, except
// that an array equal to the call's array k is written "=k" and left out:
// a saved picture is not sent back to the page that has it.
inline constexpr size_t frame_head_limit = 4096;
// A body is read whole before its arguments are decoded, so this bounds what
// one call makes the program hold. It stands far above the largest call the
// page makes (six 5 MiB pictures), so a picture too large still reaches its
// decoder and is refused there with the text the page shows for it.
inline constexpr size_t frame_body_limit = size_t(1) << 30;

struct FrameHead {
    size_t size = 0;             // the head line's bytes, its \n included
    std::vector<size_t> parts;   // the text's length, then each array's
    size_t body_size() const;    // what follows the head
};

// The head at the start of a body: none unless `start` begins with a whole
// line of one or more plain decimal lengths (no sign, no leading zero) whose
// body is at most `body_limit` bytes.
std::optional<FrameHead> read_frame_head(std::string_view start, size_t body_limit);

struct ReplyFrame {
    std::string head;
    std::vector<size_t> carried;  // the arrays whose bytes follow the text, in order
};
ReplyFrame reply_frame(size_t text_size, std::vector<std::vector<uint8_t>> const& arrays,
                       std::vector<std::span<uint8_t const>> const& sent);
