/*
 * Shows a file to the user in two stages: the session bus's file manager is asked first, and when
 * that is impossible or fails, the containing folder is opened in its default handler. One heap
 * object holding the path and the callback moves along the whole way, so whichever stage ends the
 * attempt owns it and answers. The bus call is asynchronous, which is why the object crosses it as
 * a raw pointer.
 */
#include "shell/reveal.h"

#include "shell/glib_owned.h"
#include "shell/opener_message.h"
#include "shell/shell_messages.h"

#include <gio/gio.h>

#include <memory>

namespace {

struct RevealCall {
    std::string path;
    std::function<void(Result<void, Refusal>)> done;
};

// The folder holding the file, in the default handler for folders.
void reveal_with_folder_handler(std::unique_ptr<RevealCall> call)
{
    GOwned<GFile> file(g_file_new_for_path(call->path.c_str()));
    // The root directory has no parent, so for "/" the path itself is opened.
    GOwned<GFile> parent(g_file_get_parent(file.get()));
    std::string folder_uri = owned_text(g_file_get_uri(parent ? parent.get() : file.get()));
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(folder_uri.c_str(), nullptr, &error)) {
        call->done(Result<void, Refusal>{});
    } else {
        g_error_free(error);
        call->done(Refusal {folder_open_failure(call->path)});
    }
}

void on_shown(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes back the ownership released when the call was sent, so the object is freed on both
    // branches.
    std::unique_ptr<RevealCall> call(static_cast<RevealCall*>(data));
    GError* error = nullptr;
    GOwned<GVariant, g_variant_unref> reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
    if (reply) {
        call->done(Result<void, Refusal>{});
    } else {
        // An error reply, no such service and the 5000 ms time-out all arrive here, and each leads
        // to the folder handler.
        g_error_free(error);
        reveal_with_folder_handler(std::move(call));
    }
}

}  // namespace

void show_in_file_manager(std::string path, std::function<void(Result<void, Refusal>)> done)
{
    if (!g_path_is_absolute(path.c_str())) {
        done(Refusal {shell_messages::file_path_invalid});
        return;
    }
    // The arguments are moved from here on: use call->path and call->done below.
    auto call = std::make_unique<RevealCall>(RevealCall{std::move(path), std::move(done)});
    // Only a running session bus: GLib would otherwise try to start one.
    std::string runtime_bus = std::string(g_get_user_runtime_dir()) + "/bus";
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS") && !g_file_test(runtime_bus.c_str(), G_FILE_TEST_EXISTS)) {
        reveal_with_folder_handler(std::move(call));
        return;
    }
    GError* error = nullptr;
    GOwned<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        g_error_free(error);
        reveal_with_folder_handler(std::move(call));
        return;
    }
    std::string uri = owned_text(g_file_get_uri(GOwned<GFile>(g_file_new_for_path(call->path.c_str())).get()));
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_shown, call.release());
}
