#include "shell/gtk_shell.h"

#include "app/app_state.h"
#include "app/instance_lock.h"
#include "lib/paths.h"
#include "app/startup.h"
#include "lib/base64.h"
#include "shell/channel.h"
#include "shell/link_click_script.h"
#include "shell/opener_message.h"
#include "shell/print_service.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

std::string g_text(gchar* owned)
{
    std::string text = owned ? owned : "";
    g_free(owned);
    return text;
}

// Every byte of a page's string, a NUL included: the C string that
// jsc_value_to_string answers ends at the first one, so "units_list\0x"
// would arrive as "units_list". The dispatcher refuses a NUL.
// `use` sees the string's bytes where the engine put them, without a copy.
template<typename Use>
auto with_string_bytes(JSCValue* value, Use use)
{
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    auto const* data = bytes ? static_cast<char const*>(g_bytes_get_data(bytes, &size)) : nullptr;
    auto result = use(std::string_view(data ? data : "", data ? size : 0));
    if (bytes)
        g_bytes_unref(bytes);
    return result;
}

std::string js_string_bytes(JSCValue* value)
{
    return with_string_bytes(value, [](std::string_view text) { return std::string(text); });
}

bool is_own_page(char const* uri)
{
    if (!uri)
        return false;
    std::string_view u = uri;
    return u == asset_origin || (u.starts_with(asset_origin) && u.size() > asset_origin.size()
        && (u[asset_origin.size()] == '/' || u[asset_origin.size()] == '?' || u[asset_origin.size()] == '#'));
}

// Below this an envelope crosses as it is written; from it, in ASCII.
constexpr size_t ascii_envelope_from = 64 * 1024;

// An ASCII text as the engine's string: handed over as bytes, it is copied
// once less than as a C string, and its length is not looked for.
JSCValue* ascii_string_value(JSCContext* context, std::string text)
{
    auto* kept = new std::string(std::move(text));
    GBytes* bytes = g_bytes_new_with_free_func(kept->data(), kept->size(),
        [](gpointer owned) { delete static_cast<std::string*>(owned); }, kept);
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return value;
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

// The reply's envelope: {"ok":true,"value":…} or {"ok":false,"error":…}.
std::string envelope_text(bool ok, std::string const& json)
{
    return std::string(ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":") + json + "}";
}

// One reply per call: sent by the first call of the responder, or with a
// refusal text if the responder is dropped without answering.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)), m_context(JSC_CONTEXT(g_object_ref(context))) {}
    ~PendingReply()
    {
        if (m_reply)
            send(false, json_string("no reply"));
        g_object_unref(m_context);
    }
    PendingReply(PendingReply const&) = delete;
    PendingReply& operator=(PendingReply const&) = delete;

    // The envelope travels as one JSON text that the page parses: a reply
    // handed over as a structured value is copied element by element on its
    // way to the web process, which takes seconds for a catalogue or a
    // picture's bytes; a string crosses in one piece (50,000 products:
    // milliseconds instead of seconds). A compact call's byte arrays go
    // beside it as base64 texts, {text, bytes: [base64, ...]}, the text
    // holding their marks: the bridge carries no typed array as bytes.
    void send(bool ok, std::string const& json, std::vector<std::vector<uint8_t>> arrays = {})
    {
        if (!m_reply)
            return;
        std::string envelope = envelope_text(ok, json);
        JSCValue* value = envelope_value(m_context, std::move(envelope));
        if (!arrays.empty()) {
            JSCValue* text = value;
            JSCValue* list = jsc_value_new_array(m_context, G_TYPE_NONE);
            for (size_t i = 0; i < arrays.size(); ++i) {
                std::string encoded = base64_encode(arrays[i]);
                arrays[i] = {};
                JSCValue* item = ascii_string_value(m_context, std::move(encoded));
                jsc_value_object_set_property_at_index(list, static_cast<guint>(i), item);
                g_object_unref(item);
            }
            value = jsc_value_new_object(m_context, nullptr, nullptr);
            jsc_value_object_set_property(value, "text", text);
            jsc_value_object_set_property(value, "bytes", list);
            g_object_unref(text);
            g_object_unref(list);
        }
        webkit_script_message_reply_return_value(m_reply, value);
        g_object_unref(value);
        webkit_script_message_reply_unref(m_reply);
        m_reply = nullptr;
    }

private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
};

// A compact call's byte arrays as the page sent them, each a base64 text.
struct SentByteArrays {
    // False unless `list` is an array of base64 texts only.
    bool read(JSCValue* list)
    {
        if (!jsc_value_is_array(list))
            return false;
        JSCValue* length_value = jsc_value_object_get_property(list, "length");
        double length = jsc_value_is_number(length_value) ? jsc_value_to_double(length_value) : -1;
        g_object_unref(length_value);
        if (!(length >= 0 && length <= double(G_MAXUINT)))
            return false;
        for (guint i = 0; i < guint(length); ++i) {
            JSCValue* item = jsc_value_object_get_property_at_index(list, i);
            std::optional<std::vector<uint8_t>> decoded;
            if (jsc_value_is_string(item))
                decoded = with_string_bytes(item, base64_decode);
            g_object_unref(item);
            if (!decoded)
                return false;
            m_arrays.push_back(std::move(*decoded));
        }
        for (auto const& array : m_arrays)
            bytes.sent.emplace_back(array);
        return true;
    }

    CompactBytes bytes;

private:
    std::vector<std::vector<uint8_t>> m_arrays;
};

// A byte-carrying call as its request body arrived: the text and the sent
// arrays are views into `body`, which lives until the reply is sent.
struct FramedCall {
    std::vector<uint8_t> body;
    std::string_view args;
    CompactBytes bytes;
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
    constexpr size_t body_limit = size_t(1) << 30;
    auto head = read_frame_head(std::string_view(start.data(), got), body_limit);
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
        : m_request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))), m_call(std::move(call)) {}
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
        auto* text = new std::string(envelope_text(ok, json));
        std::vector<std::vector<uint8_t>> arrays;
        if (ok && m_call)
            arrays = std::move(m_call->bytes.reply);
        static std::vector<std::span<uint8_t const>> const none;
        ReplyFrame frame = reply_frame(text->size(), arrays, m_call ? m_call->bytes.sent : none);
        text->insert(0, frame.head);
        GInputStream* stream = g_memory_input_stream_new();
        gint64 length = 0;
        auto add = [&](GBytes* bytes) {
            length += gint64(g_bytes_get_size(bytes));
            g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream), bytes);
            g_bytes_unref(bytes);
        };
        add(g_bytes_new_with_free_func(text->data(), text->size(),
            [](gpointer owned) { delete static_cast<std::string*>(owned); }, text));
        for (size_t i : frame.carried) {
            auto* array = new std::vector<uint8_t>(std::move(arrays[i]));
            add(g_bytes_new_with_free_func(array->data(), array->size(),
                [](gpointer owned) { delete static_cast<std::vector<uint8_t>*>(owned); }, array));
        }
        m_call.reset();
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
        webkit_uri_scheme_response_set_status(response, 200, nullptr);
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", "application/octet-stream");
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(asset_origin).c_str());
        soup_message_headers_append(headers, "Cache-Control", "no-store");
        webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(m_request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_object_unref(m_request);
        m_request = nullptr;
    }

private:
    WebKitURISchemeRequest* m_request;
    std::shared_ptr<FramedCall> m_call;
};

class GtkShell final : public ShellPlatform {
public:
    GtkShell(AppDescription const& description, ShellOptions const& options)
        : m_description(description), m_options(options), m_executable(started_executable()),
          m_channel(description, m_state, headless_app_handle(), *this) {}

    int run()
    {
        if (!gtk_init_check(&m_options.argc, &m_options.argv)) {
            std::fputs("thread 'main' panicked: running the application failed: cannot open display\n", stderr);
            return 101;
        }
        // gtk_init adopts the user's locale; numbers must not follow it.
        std::setlocale(LC_NUMERIC, "C");
        g_set_application_name(m_description.product_name.c_str());
        if (m_options.wake_fd >= 0)
            g_unix_fd_add(m_options.wake_fd, G_IO_IN, on_wake_request, this);
        g_idle_add_full(G_PRIORITY_HIGH_IDLE, on_first_ready, this, nullptr);
        gtk_main();
        if (m_restart_requested)
            exec_restart();  // returns only when the exec failed
        return 0;
    }

    void evaluate_in_page(std::string script) override
    {
        if (m_view)
            webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    void destroy_window() override
    {
        g_idle_add(
            [](gpointer self) -> gboolean {
                static_cast<GtkShell*>(self)->destroy_now();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    void restart() override
    {
        // The window goes first, so the web view ends its processes; the
        // same path with the same arguments is exec'd once the loop ends.
        m_restart_requested = true;
        destroy_window();
    }

    void run_on_main(std::function<void()> task) override
    {
        // Always queued, never run on the spot, even when called on the main thread.
        g_idle_add_full(G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    std::filesystem::path const& executable_path() const override { return m_executable; }

    void reveal_in_file_manager(std::string path, std::function<void(Result<void, Refusal>)> done) override;

private:
    // Read once at start: after an update has renamed the new program over
    // this path, /proc/self/exe names the replaced inode, not the program.
    static std::filesystem::path started_executable()
    {
        std::error_code error;
        std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path() : path;
    }

    void exec_restart()
    {
        std::string self = m_executable.string();
        std::vector<char*> argv;
        argv.push_back(self.data());
        for (int i = 1; i < m_options.argc; ++i)
            argv.push_back(m_options.argv[i]);
        argv.push_back(nullptr);
        ::execv(self.c_str(), argv.data());
        std::fprintf(stderr, "restart failed: %s: %s\n", self.c_str(), std::strerror(errno));
    }

public:
    void print_page(PrintRequest request, Responder respond) override
    {
        // Under automation no dialog can be answered: print to a PDF in the data folder.
        std::optional<std::filesystem::path> pdf_folder;
        if (m_options.automation)
            if (auto data_dir = resolve_data_dir())
                pdf_folder = *data_dir / "prints";
        print_web_view(m_view, m_window ? GTK_WINDOW(m_window) : nullptr, std::move(request), std::move(pdf_folder), std::move(respond));
    }

private:
    static gboolean on_first_ready(gpointer data)
    {
        auto* self = static_cast<GtkShell*>(data);
        self->create_window();
        self->run_setup_hook();
        return G_SOURCE_REMOVE;
    }

    void run_setup_hook()
    {
        SetupOutcome outcome = setup_core(headless_app_handle());
        if (outcome.is_error())
            exit_on_setup_failure(outcome.error().text);
        (void)m_state.register_database(std::move(outcome.value()));
    }

    void destroy_now()
    {
        if (m_window)
            gtk_widget_destroy(m_window);
    }

    WebKitWebContext* create_context()
    {
        WebKitWebsiteDataManager* data = nullptr;
        if (auto data_dir = resolve_data_dir()) {
            std::string cache_root = g_get_user_cache_dir();
            std::string storage = (*data_dir / "webview").string();
            std::string cache = cache_root + "/" + m_description.identifier + "/webview";
            data = webkit_website_data_manager_new("base-data-directory", storage.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        } else {
            data = webkit_website_data_manager_new_ephemeral();  // start-up stops anyway: "unknown path"
        }
        WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
        g_object_unref(data);
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        // Date fields and the page's Intl formats follow this, not the page's
        // lang attribute: without it a shop on an English or C locale would
        // read 12/01/2026 as the twelfth of January.
        char const* const languages[] = {"vi-VN", nullptr};
        webkit_web_context_set_preferred_languages(context, languages);
        webkit_web_context_register_uri_scheme(context, std::string(asset_scheme).c_str(), on_asset_request, this, nullptr);
        webkit_web_context_register_uri_scheme(context, std::string(command_channel_scheme).c_str(), on_framed_call, this, nullptr);
        if (m_options.automation) {
            webkit_web_context_set_automation_allowed(context, TRUE);
            g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
        }
        return context;
    }

    void create_window()
    {
        WindowDescription const& w = m_description.window;
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(m_window), w.title.c_str());
        gtk_window_set_role(GTK_WINDOW(m_window), w.label.c_str());
        gtk_window_set_default_size(GTK_WINDOW(m_window), w.width, w.height);
        GdkGeometry hints{};
        hints.min_width = w.min_width;
        hints.min_height = w.min_height;
        gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &hints, GDK_HINT_MIN_SIZE);
        GdkPixbuf* icon = gdk_pixbuf_new_from_data(m_description.window_icon.data(), GDK_COLORSPACE_RGB, TRUE, 8,
            window_icon_size, window_icon_size, window_icon_size * 4, nullptr, nullptr);
        gtk_window_set_icon(GTK_WINDOW(m_window), icon);
        g_object_unref(icon);
        g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete_event), this);
        if (m_options.automation) {
            // WebDriver cannot press the window's close button; under
            // automation SIGUSR2 asks the window to close the same way.
            g_unix_signal_add(SIGUSR2, [](gpointer self) -> gboolean {
                if (auto* window = static_cast<GtkShell*>(self)->m_window)
                    gtk_window_close(GTK_WINDOW(window));
                return G_SOURCE_CONTINUE;
            }, this);
        }
        g_signal_connect(m_window, "destroy", G_CALLBACK(on_window_destroyed), this);

        WebKitWebContext* context = create_context();
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        WebKitUserScript* links = webkit_user_script_new(link_click_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, links);
        webkit_user_script_unref(links);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "velm", nullptr);
        g_signal_connect(content, "script-message-with-reply-received::velm", G_CALLBACK(on_script_message), this);

        m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
            "is-controlled-by-automation", m_options.automation ? TRUE : FALSE, nullptr));
        g_object_unref(content);
        g_object_unref(context);

        WebKitSettings* settings = webkit_web_view_get_settings(m_view);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
        // A form-and-list page needs no GPU compositing. Without it the first
        // start does not compile shaders into an empty cache (seconds under
        // software GL), every start paints sooner and the web process needs
        // about 100 MB less.
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        if (m_options.automation)
            webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

        g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
        g_signal_connect(m_view, "create", G_CALLBACK(on_create), this);
        g_signal_connect(m_view, "close", G_CALLBACK(on_view_close), this);
        g_signal_connect(m_view, "print", G_CALLBACK(on_view_print), this);

        gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
        std::string url = std::string(asset_origin) + "/" + w.url;
        webkit_web_view_load_uri(m_view, url.c_str());
        gtk_widget_show_all(m_window);
        gtk_widget_grab_focus(GTK_WIDGET(m_view));
    }

    // Each request is resolved (looked up, decompressed) on a worker thread,
    // several at once; the table is immutable. The answer is handed to
    // WebKit back on the main thread, the only one allowed to touch it.
    struct AssetJob {
        AppDescription const* description;
        std::string uri;
        WebKitURISchemeRequest* request;
        AssetResponse response;
    };

    static void on_asset_request(WebKitURISchemeRequest* request, gpointer data)
    {
        auto* self = static_cast<GtkShell*>(data);
        auto* job = new AssetJob{&self->m_description, webkit_uri_scheme_request_get_uri(request),
            WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), {}};
        GTask* task = g_task_new(nullptr, nullptr, on_asset_resolved, job);
        g_task_set_task_data(task, job, nullptr);
        g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer task_data, GCancellable*) {
            auto* job = static_cast<AssetJob*>(task_data);
            job->response = serve_app_asset(job->description->assets, job->description->release_policy, job->uri);
            g_task_return_boolean(task, TRUE);
        });
        g_object_unref(task);
    }

    static void on_asset_resolved(GObject*, GAsyncResult*, gpointer data)
    {
        std::unique_ptr<AssetJob> job(static_cast<AssetJob*>(data));
        AssetResponse& response = job->response;
        auto* body = new std::vector<unsigned char>(std::move(response.body));
        GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
            [](gpointer owned) { delete static_cast<std::vector<unsigned char>*>(owned); }, body);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
        webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status), nullptr);
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (auto const& [name, value] : response.headers) {
            soup_message_headers_append(headers, name.c_str(), value.c_str());
            if (name == "Content-Type")
                webkit_uri_scheme_response_set_content_type(reply, value.c_str());
        }
        webkit_uri_scheme_response_set_http_headers(reply, headers);
        webkit_uri_scheme_request_finish_with_response(job->request, reply);
        g_object_unref(reply);
        g_object_unref(stream);
        g_bytes_unref(bytes);
        g_object_unref(job->request);
    }

    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
    {
        auto* self = static_cast<GtkShell*>(data);
        auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
        std::string name;
        std::optional<std::string> args;
        // {name, args} carries every array as JSON; {name, args, bytes} is a
        // compact call, its byte arrays beside the text both ways.
        std::shared_ptr<SentByteArrays> sent;
        bool well_formed = true;
        if (jsc_value_is_object(message)) {
            JSCValue* name_value = jsc_value_object_get_property(message, "name");
            if (jsc_value_is_string(name_value))
                name = js_string_bytes(name_value);
            g_object_unref(name_value);
            JSCValue* args_value = jsc_value_object_get_property(message, "args");
            if (jsc_value_is_string(args_value))
                args = js_string_bytes(args_value);
            g_object_unref(args_value);
            JSCValue* bytes_value = jsc_value_object_get_property(message, "bytes");
            if (!jsc_value_is_undefined(bytes_value)) {
                sent = std::make_shared<SentByteArrays>();
                well_formed = sent->read(bytes_value);
            }
            g_object_unref(bytes_value);
        }
        if (name.empty() || !well_formed) {
            pending->send(false, json_string("invalid call: expected {name, args} or {name, args, bytes: [base64 text]}"));
            return TRUE;
        }
        CallSource source{
            is_own_page(webkit_web_view_get_uri(self->m_view)) ? CallContext::Local : CallContext::Remote,
            self->m_description.window.label,
        };
        // The sent arrays live until the reply is sent; the reply's arrays
        // are in place before the channel responds.
        self->m_channel.handle(name, args ? std::optional<std::string_view>(*args) : std::nullopt, source,
            [pending, sent](bool ok, std::string json) {
                pending->send(ok, json, sent ? std::move(sent->bytes.reply) : std::vector<std::vector<uint8_t>>{});
            },
            sent ? &sent->bytes : nullptr);
        self->trim_memory_when_quiet();
        return TRUE;
    }

    // A byte-carrying call: "ipc://localhost/<name>", POST, a framed body.
    // It passes the same gate as a script message from the same page.
    static void on_framed_call(WebKitURISchemeRequest* request, gpointer data)
    {
        auto* self = static_cast<GtkShell*>(data);
        std::shared_ptr<FramedCall> call;
        std::string name;
        char const* method = webkit_uri_scheme_request_get_http_method(request);
        char const* path = webkit_uri_scheme_request_get_path(request);
        if (method && std::string_view(method) == "POST" && path && path[0] == '/') {
            // A name with an escaped NUL, or one that is not UTF-8, is no name.
            name = g_text(g_uri_unescape_string(path + 1, nullptr));
            if (!g_utf8_validate(name.data(), gssize(name.size()), nullptr))
                name.clear();
            GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
            call = read_framed_call(body);
            if (body)
                g_object_unref(body);
        }
        auto pending = std::make_shared<PendingFramedReply>(request, call);
        if (name.empty() || !call) {
            pending->send(false, json_string("invalid call: expected POST ipc://localhost/<name> with a framed body"));
            return;
        }
        // Only the program's own page, in this window, calls as itself.
        SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
        char const* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
        bool const own = webkit_uri_scheme_request_get_web_view(request) == self->m_view
            && is_own_page(webkit_web_view_get_uri(self->m_view)) && origin && std::string_view(origin) == asset_origin;
        CallSource source{own ? CallContext::Local : CallContext::Remote, self->m_description.window.label};
        self->m_channel.handle(name, call->args, source,
            [pending](bool ok, std::string json) { pending->send(ok, json); }, &call->bytes);
        self->trim_memory_when_quiet();
    }

    // Commands keep their freed heap for the next call (a burst of large
    // pictures stays fast); two quiet seconds after the last one, it goes
    // back to the kernel.
    void trim_memory_when_quiet()
    {
        if (m_trim_timer)
            g_source_remove(m_trim_timer);
        m_trim_timer = g_timeout_add_seconds(2, [](gpointer data) -> gboolean {
            static_cast<GtkShell*>(data)->m_trim_timer = 0;
            return_freed_memory();
            return G_SOURCE_REMOVE;
        }, this);
    }

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
    {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return FALSE;
        // Only our own pages are shown; any other address is refused. New
        // windows are never opened: links go through the link-opening service.
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_page(uri))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    // window.print(): the print service with A4 paper, never GTK's locale default.
    static gboolean on_view_print(WebKitWebView*, WebKitPrintOperation*, gpointer data)
    {
        static_cast<GtkShell*>(data)->print_page(PrintRequest{PaperKind::A4Portrait, {}}, [](bool, std::string) {});
        return TRUE;
    }

    // WebDriver's Close Window ends up here.
    static void on_view_close(WebKitWebView*, gpointer data) { static_cast<GtkShell*>(data)->destroy_now(); }

    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data)
    {
        // The page's close flow decides when it listens; otherwise the window closes.
        return static_cast<GtkShell*>(data)->m_channel.deliver_close_request() ? TRUE : FALSE;
    }

    // A second start on this data folder asks for the window.
    static gboolean on_wake_request(gint fd, GIOCondition, gpointer data)
    {
        auto* self = static_cast<GtkShell*>(data);
        for (std::string const& startup_id : read_wake_requests(fd)) {
            if (!self->m_window)
                continue;  // not made yet, or gone: nothing to show
            GtkWindow* window = GTK_WINDOW(self->m_window);
            // The start-up id carries the time of the user's click (X11) or
            // the desktop's activation token (Wayland); with it the window
            // manager lets the window come to the front rather than only
            // marking it, and the launcher's busy cursor ends.
            if (!startup_id.empty())
                gtk_window_set_startup_id(window, startup_id.c_str());
            gtk_window_present_with_time(window, startup_id_time(startup_id));
        }
        return G_SOURCE_CONTINUE;
    }

    static void on_window_destroyed(GtkWidget*, gpointer data)
    {
        auto* self = static_cast<GtkShell*>(data);
        self->m_window = nullptr;
        self->m_view = nullptr;
        gtk_main_quit();
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
    {
        auto* self = static_cast<GtkShell*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, self->m_description.product_name.c_str());
        webkit_application_info_set_version(info, static_cast<guint64>(self->m_description.package.version.major),
            static_cast<guint64>(self->m_description.package.version.minor), static_cast<guint64>(self->m_description.package.version.patch));
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
    }

    static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data)
    {
        return static_cast<GtkShell*>(data)->m_view;
    }

    AppDescription const& m_description;
    ShellOptions m_options;
    std::filesystem::path m_executable;
    bool m_restart_requested = false;
    AppState m_state;
    CommandChannel m_channel;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    guint m_trim_timer = 0;
};

struct RevealCall {
    std::string path;
    std::function<void(Result<void, Refusal>)> done;
};

// The folder holding the file, in the default handler for folders.
void reveal_with_folder_handler(std::unique_ptr<RevealCall> call)
{
    GFile* file = g_file_new_for_path(call->path.c_str());
    GFile* parent = g_file_get_parent(file);
    std::string folder_uri = g_text(g_file_get_uri(parent ? parent : file));
    if (parent)
        g_object_unref(parent);
    g_object_unref(file);
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(folder_uri.c_str(), nullptr, &error)) {
        call->done(Result<void, Refusal>{});
    } else {
        g_error_free(error);
        call->done(Refusal {folder_open_failure(call->path)});
    }
}

}  // namespace

// The file manager's own interface first (it selects the file); else the
// folder in its default handler. Never through a shell command line.
void GtkShell::reveal_in_file_manager(std::string path, std::function<void(Result<void, Refusal>)> done)
{
    if (!g_path_is_absolute(path.c_str())) {
        done(Refusal {"Đường dẫn tệp không hợp lệ."});
        return;
    }
    auto call = std::make_unique<RevealCall>(RevealCall{std::move(path), std::move(done)});
    // Only a running session bus: GLib would otherwise try to start one.
    std::string runtime_bus = std::string(g_get_user_runtime_dir()) + "/bus";
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS") && !g_file_test(runtime_bus.c_str(), G_FILE_TEST_EXISTS)) {
        reveal_with_folder_handler(std::move(call));
        return;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_error_free(error);
        reveal_with_folder_handler(std::move(call));
        return;
    }
    GFile* file = g_file_new_for_path(call->path.c_str());
    std::string uri = g_text(g_file_get_uri(file));
    g_object_unref(file);
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<RevealCall> call(static_cast<RevealCall*>(data));
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            if (reply) {
                g_variant_unref(reply);
                call->done(Result<void, Refusal>{});
            } else {
                g_error_free(error);
                reveal_with_folder_handler(std::move(call));
            }
        },
        call.release());
    g_object_unref(bus);
}

int run_gtk_shell(AppDescription const& description, ShellOptions const& options)
{
    static GtkShell shell(description, options);  // lives until the process ends
    return shell.run();
}

void show_already_open_dialog(AppDescription const& description, ShellOptions options, char const* text)
{
    if (!gtk_init_check(&options.argc, &options.argv))
        return;  // no display: the line on standard error is all
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s", text);
    // GTK's own button texts follow the system's language, not the program's.
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Đóng", GTK_RESPONSE_CLOSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    gtk_window_set_title(GTK_WINDOW(dialog), description.product_name.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(description.window_icon.data(), GDK_COLORSPACE_RGB, TRUE, 8,
        window_icon_size, window_icon_size, window_icon_size * 4, nullptr, nullptr);
    gtk_window_set_icon(GTK_WINDOW(dialog), icon);
    g_object_unref(icon);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}
