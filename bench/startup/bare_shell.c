// The floor for start-up figures: a minimal GTK 3 + WebKitGTK program that
// shows one static page from a custom scheme, with WebKit's defaults.
//
//   bare_shell PAGE.html
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Set once in main before the scheme is registered, then read by serve for each request; kept
// until the process ends.
static GBytes* page;

static void serve(WebKitURISchemeRequest* request, gpointer data)
{
    (void)data;
    // The stream and the request take their own references, so the unref below gives up only this
    // function's share.
    GInputStream* stream = g_memory_input_stream_new_from_bytes(page);
    webkit_uri_scheme_request_finish(request, stream, (gint64)g_bytes_get_size(page), "text/html");
    g_object_unref(stream);
}

int main(int argc, char** argv)
{
    // Checked before gtk_init strips its own options, so a GTK option on the command line counts
    // as an argument and is refused.
    if (argc != 2) {
        g_printerr("usage: bare_shell PAGE.html\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    gchar* text = NULL;
    gsize size = 0;
    if (!g_file_get_contents(argv[1], &text, &size, NULL)) {
        g_printerr("bare_shell: cannot read %s\n", argv[1]);
        return 2;
    }
    // Takes over the text without copying; it must not be freed here.
    page = g_bytes_new_take(text, size);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1366, 820);
    // The context can only be set at construction, hence g_object_new with the property.
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, NULL));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
