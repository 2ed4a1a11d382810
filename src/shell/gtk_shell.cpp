#include "shell/gtk_shell.h"

#include "app/app_state.h"
#include "app/instance_lock.h"
#include "lib/paths.h"
#include "app/startup.h"
#include "config/app_icon.h"
#include "db/connection.h"
#include "shell/asset_scheme.h"
#include "shell/channel.h"
#include "shell/framed_calls.h"
#include "shell/glib_owned.h"
#include "shell/link_click_script.h"
#include "shell/print_service.h"
#include "shell/reveal.h"
#include "shell/script_bridge.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// The window's icons: the 16 × 16 default compiled into the description
// (whose pixels outlive the window) and the bundle sizes drawn beside it, so
// that a task bar, a switcher or a dock scales none of them up.
void set_window_icons(GtkWindow* window, AppDescription const& description)
{
    GList* icons = g_list_append(nullptr, gdk_pixbuf_new_from_data(description.window_icon.data(), GDK_COLORSPACE_RGB, TRUE, 8,
        window_icon_size, window_icon_size, window_icon_size * 4, nullptr, nullptr));
    for (int size : bundle_icon_sizes) {
        auto* pixels = new std::vector<unsigned char>(draw_app_icon(size));
        icons = g_list_append(icons, gdk_pixbuf_new_from_data(pixels->data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4,
            [](guchar*, gpointer data) { delete static_cast<std::vector<unsigned char>*>(data); }, pixels));
    }
    gtk_window_set_icon_list(window, icons);
    g_list_free_full(icons, g_object_unref);
}

class GtkShell final : public ShellPlatform, public CallReceiver {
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
        // A closed program leaves velm.sqlite3 whole by itself, for a copy
        // of that one file; on a full disk or beside another program's
        // connection the log simply stays.
        if (auto database = m_state.database())
            (void)empty_log(database->database_path);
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

    void reveal_in_file_manager(std::string path, std::function<void(Result<void, Refusal>)> done) override
    {
        show_in_file_manager(std::move(path), std::move(done));
    }

    WebKitWebView* view() const override { return m_view; }

    void receive(std::string_view name, std::optional<std::string_view> args_json, CallContext context, Responder respond,
                 FramedArrays* framed) override
    {
        m_channel.handle(name, args_json, {context, m_description.window.label}, std::move(respond), framed);
        trim_memory_when_quiet();
    }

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
        print_web_view(m_view, m_window ? GTK_WINDOW(m_window) : nullptr, std::move(request), std::move(pdf_folder), std::move(respond),
            [this](std::vector<std::string> codes) { m_channel.deliver_print_scans(codes); });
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

    GOwned<WebKitWebContext> create_context()
    {
        GOwned<WebKitWebsiteDataManager> data;
        if (auto data_dir = resolve_data_dir()) {
            std::string cache_root = g_get_user_cache_dir();
            std::string storage = (*data_dir / "webview").string();
            std::string cache = cache_root + "/" + m_description.identifier + "/webview";
            data.reset(webkit_website_data_manager_new("base-data-directory", storage.c_str(), "base-cache-directory", cache.c_str(), nullptr));
        } else {
            data.reset(webkit_website_data_manager_new_ephemeral());  // start-up stops anyway: "unknown path"
        }
        GOwned<WebKitWebContext> owned(webkit_web_context_new_with_website_data_manager(data.get()));
        WebKitWebContext* context = owned.get();
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        // Date fields and the page's Intl formats follow this, not the page's
        // lang attribute: without it a shop on an English or C locale would
        // read 12/01/2026 as the twelfth of January.
        char const* const languages[] = {"vi-VN", nullptr};
        webkit_web_context_set_preferred_languages(context, languages);
        register_asset_scheme(context, m_description);
        register_framed_calls(context, *this);
        if (m_options.automation) {
            webkit_web_context_set_automation_allowed(context, TRUE);
            g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
        }
        return owned;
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
        set_window_icons(GTK_WINDOW(m_window), m_description);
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

        GOwned<WebKitWebContext> context = create_context();
        GOwned<WebKitUserContentManager> content(webkit_user_content_manager_new());
        GOwned<WebKitUserScript, webkit_user_script_unref> links(webkit_user_script_new(link_click_script,
            WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content.get(), links.get());
        connect_script_bridge(content.get(), *this);

        // The window's container takes the view's floating reference.
        m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
            content.get(), "is-controlled-by-automation", m_options.automation ? TRUE : FALSE, nullptr));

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
        static_cast<GtkShell*>(data)->print_page(PrintRequest{PaperKind::A4Portrait, {}, {}}, [](bool, std::string) {});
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
        GOwned<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
        auto const& version = self->m_description.package.version;
        webkit_application_info_set_name(info.get(), self->m_description.product_name.c_str());
        webkit_application_info_set_version(info.get(), static_cast<guint64>(version.major), static_cast<guint64>(version.minor),
            static_cast<guint64>(version.patch));
        webkit_automation_session_set_application_info(session, info.get());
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

}  // namespace

int run_gtk_shell(AppDescription const& description, ShellOptions const& options)
{
    static GtkShell shell(description, options);  // lives until the process ends
    return shell.run();
}

void show_start_message(AppDescription const& description, ShellOptions options, char const* text, StartMessage kind)
{
    if (!gtk_init_check(&options.argc, &options.argv))
        return;  // no display: the line on standard error is all
    GtkMessageType const type = kind == StartMessage::Error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", text);
    // GTK's own button texts follow the system's language, not the program's.
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Đóng", GTK_RESPONSE_CLOSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    gtk_window_set_title(GTK_WINDOW(dialog), description.product_name.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    set_window_icons(GTK_WINDOW(dialog), description);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}
