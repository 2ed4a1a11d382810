#include "shell/framed_calls.h"

#include "config/assets.h"
#include "shell/glib_owned.h"

#include <webkit2/webkit2.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A framed call as its request body arrived: the text and the sent arrays
// are views into `body`, which lives until the reply is sent.
struct FramedCall {
    std::vector<uint8_t> body;
    std::string_view args;
    FramedArrays bytes;
};

// Reads the head, then the rest straight into place; none unless the body
// is exactly what its head says.
std::shared_ptr<FramedCall> read_framed_call(GInputStream* stream)
{
    if (!stream)
        return nullptr;
    std::string start(frame_head_limit, '\0');
    size_t got = 0;
    while (got < start.size() && std::string_view(start.data(), got).find('\n') == std::string_view::npos) {
        gssize read = g_input_stream_read(stream, start.data() + got, start.size() - got, nullptr, nullptr);
        if (read <= 0)
            break;
        got += size_t(read);
    }
    auto head = read_frame_head(std::string_view(start.data(), got), frame_body_limit);
    if (!head || head->size + head->body_size() < got)
        return nullptr;
    auto call = std::make_shared<FramedCall>();
    call->body.resize(head->body_size());
    size_t const early = got - head->size;
    std::memcpy(call->body.data(), start.data() + head->size, early);
    gsize rest = 0;
    if (!g_input_stream_read_all(stream, call->body.data() + early, call->body.size() - early, &rest, nullptr, nullptr)
        || early + rest != call->body.size())
        return nullptr;
    char extra = 0;
    if (g_input_stream_read(stream, &extra, 1, nullptr, nullptr) != 0)
        return nullptr;
    size_t at = head->parts[0];
    call->args = std::string_view(reinterpret_cast<char const*>(call->body.data()), at);
    for (size_t i = 1; i < head->parts.size(); ++i) {
        call->bytes.sent.emplace_back(call->body.data() + at, head->parts[i]);
        at += head->parts[i];
    }
    return call;
}

// One response per framed call: the first reply, or a refusal text if the
// responder is dropped without answering.
class PendingFramedReply {
public:
    PendingFramedReply(WebKitURISchemeRequest* request, std::shared_ptr<FramedCall> call)
        : m_request(g_owned_ref(request)), m_call(std::move(call)) {}
    ~PendingFramedReply()
    {
        if (m_request)
            send(false, json_string("no reply"));
    }
    PendingFramedReply(PendingFramedReply const&) = delete;
    PendingFramedReply& operator=(PendingFramedReply const&) = delete;

    void send(bool ok, std::string const& json)
    {
        if (!m_request)
            return;
        std::string text = envelope_text(ok, json);
        MarkedArrays arrays;
        if (ok && m_call)
            arrays = std::move(m_call->bytes.reply);
        static std::vector<std::span<uint8_t const>> const none;
        ReplyFrame frame = reply_frame(text.size(), arrays, m_call ? m_call->bytes.sent : none);
        text.insert(0, frame.head);
        GOwned<GInputStream> stream(g_memory_input_stream_new());
        gint64 length = 0;
        auto add = [&](GOwned<GBytes, g_bytes_unref> bytes) {
            length += gint64(g_bytes_get_size(bytes.get()));
            g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream.get()), bytes.get());
        };
        add(bytes_of(std::move(text)));
        for (size_t i : frame.carried)
            add(bytes_of(std::move(arrays[i])));
        m_call.reset();
        GOwned<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
        // 200 for a refusal too: the envelope says ok or not, and the page
        // takes a status outside 2xx as no reply, so the refusal's text
        // would be lost. The page (asset_origin) posts to another scheme,
        // ipc://, so its fetch reads this body only when the response names
        // the page's origin; no other origin is named.
        webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", "application/octet-stream");
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(asset_origin).c_str());
        soup_message_headers_append(headers, "Cache-Control", "no-store");
        webkit_uri_scheme_response_set_content_type(response.get(), "application/octet-stream");
        webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
        webkit_uri_scheme_request_finish_with_response(m_request.get(), response.get());
        m_request.reset();
    }

private:
    GOwned<WebKitURISchemeRequest> m_request;
    std::shared_ptr<FramedCall> m_call;
};

// The call's name from "/<name>" of a POST; none for anything else. A name
// with an escaped NUL, or one that is not UTF-8, is no name.
std::string posted_name(WebKitURISchemeRequest* request)
{
    char const* method = webkit_uri_scheme_request_get_http_method(request);
    char const* path = webkit_uri_scheme_request_get_path(request);
    if (!method || std::string_view(method) != "POST" || !path || path[0] != '/')
        return {};
    std::string name = owned_text(g_uri_unescape_string(path + 1, nullptr));
    if (!g_utf8_validate(name.data(), gssize(name.size()), nullptr))
        name.clear();
    return name;
}

void on_framed_call(WebKitURISchemeRequest* request, gpointer data)
{
    auto& receiver = *static_cast<CallReceiver*>(data);
    std::string const name = posted_name(request);
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    WebKitWebView* view = receiver.view();
    CallContext const context = calling_context({
        .from_our_view = view && webkit_uri_scheme_request_get_web_view(request) == view,
        .view_uri = view ? webkit_web_view_get_uri(view) : nullptr,
        .origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr,
        .must_state_origin = true,
    });
    // Another caller's body is never read: no grant admits one, so the
    // gate refuses the name without its arguments.
    std::shared_ptr<FramedCall> call;
    if (!name.empty() && context == CallContext::Local)
        call = read_framed_call(GOwned<GInputStream>(webkit_uri_scheme_request_get_http_body(request)).get());
    auto pending = std::make_shared<PendingFramedReply>(request, call);
    auto respond = [pending](bool ok, std::string json) { pending->send(ok, json); };
    if (!name.empty() && context == CallContext::Remote) {
        receiver.receive(name, std::nullopt, context, respond);
        return;
    }
    if (name.empty() || !call) {
        pending->send(false, json_string("invalid call: expected POST ipc://localhost/<name> with a framed body"));
        return;
    }
    receiver.receive(name, call->args, context, respond, &call->bytes);
}

}  // namespace

void register_framed_calls(WebKitWebContext* context, CallReceiver& receiver)
{
    webkit_web_context_register_uri_scheme(context, std::string(command_channel_scheme).c_str(), on_framed_call, &receiver, nullptr);
}
