#include "shell/script_bridge.h"

#include "shell/glib_owned.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace {

// Every byte of a page's string, a NUL included: the C string that
// jsc_value_to_string answers ends at the first one, so "units_list\0x"
// would arrive as "units_list". The dispatcher refuses a NUL.
std::string js_string_bytes(JSCValue* value)
{
    GOwned<GBytes, g_bytes_unref> bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    auto const* data = bytes ? static_cast<char const*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
    return data ? std::string(data, size) : std::string();
}

// Below this an envelope crosses as it is written; from it, in ASCII.
constexpr size_t ascii_envelope_from = 64 * 1024;

// An ASCII text as the engine's string: handed over as bytes, it is copied
// once less than as a C string, and its length is not looked for.
JSCValue* ascii_string_value(JSCContext* context, std::string text)
{
    return jsc_value_new_string_from_bytes(context, bytes_of(std::move(text)).get());
}

// The envelope as the page's string. A large one crosses in ASCII: the
// engines hold it in one byte a character instead of two, and WebKit copies
// the string about eight times between the two processes, each copy into
// fresh memory (9 MB of Vietnamese text: 16 MB a copy, 9.7 MB in ASCII).
// The ASCII text is made as the engine's string without a UTF-16 buffer
// between (jsc_value_new_string converts every text through one).
JSCValue* envelope_value(JSCContext* context, std::string envelope)
{
    if (envelope.size() >= ascii_envelope_from) {
        if (auto ascii = ascii_json_text(envelope))
            return ascii_string_value(context, std::move(*ascii));
    }
    // The encoder escapes every control character, so the text holds no NUL.
    return jsc_value_new_string(context, envelope.c_str());
}

// One reply per call: sent by the first call of the responder, or with a
// refusal text if the responder is dropped without answering.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)), m_context(g_owned_ref(context)) {}
    ~PendingReply()
    {
        if (m_reply)
            send(false, json_string("no reply"));
    }
    PendingReply(PendingReply const&) = delete;
    PendingReply& operator=(PendingReply const&) = delete;

    // The envelope travels as one JSON text that the page parses: a reply
    // handed over as a structured value is copied element by element on its
    // way to the web process, which takes seconds for a catalogue or a
    // picture's bytes; a string crosses in one piece (50,000 products:
    // milliseconds instead of seconds).
    void send(bool ok, std::string const& json)
    {
        if (!m_reply)
            return;
        GOwned<JSCValue> value(envelope_value(m_context.get(), envelope_text(ok, json)));
        webkit_script_message_reply_return_value(m_reply.get(), value.get());
        m_reply.reset();
    }

private:
    GOwned<WebKitScriptMessageReply, webkit_script_message_reply_unref> m_reply;
    GOwned<JSCContext> m_context;
};

// The text under the message's key, or none when it is no string.
std::optional<std::string> text_property(JSCValue* message, char const* key)
{
    GOwned<JSCValue> value(jsc_value_object_get_property(message, key));
    if (!jsc_value_is_string(value.get()))
        return std::nullopt;
    return js_string_bytes(value.get());
}

gboolean on_script_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    auto& receiver = *static_cast<CallReceiver*>(data);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    // {name, args}: every array in `args` as JSON (a call with arrays is framed).
    std::optional<std::string> name;
    std::optional<std::string> args;
    if (jsc_value_is_object(message)) {
        name = text_property(message, "name");
        args = text_property(message, "args");
    }
    if (!name || name->empty()) {
        pending->send(false, json_string("invalid call: expected {name, args}"));
        return TRUE;
    }
    WebKitWebView* view = receiver.view();
    CallContext const context = calling_context({
        .from_our_view = view && webkit_web_view_get_user_content_manager(view) == content,
        .view_uri = view ? webkit_web_view_get_uri(view) : nullptr,
    });
    receiver.receive(*name, args ? std::optional<std::string_view>(*args) : std::nullopt, context,
        [pending](bool ok, std::string json) { pending->send(ok, json); });
    return TRUE;
}

}  // namespace

void connect_script_bridge(WebKitUserContentManager* content, CallReceiver& receiver)
{
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "velm", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::velm", G_CALLBACK(on_script_message), &receiver);
}
