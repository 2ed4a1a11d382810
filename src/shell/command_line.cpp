#include "shell/command_line.h"

#include <gtk/gtk.h>

#include <cstring>

namespace {

std::string program_name(char const* argv0)
{
    if (!argv0 || !*argv0)
        return "velm";
    char const* slash = std::strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

}  // namespace

CommandLine read_command_line(int argc, char** argv, char const* identifier)
{
    // GTK takes the X11 WM_CLASS and the Wayland application id from these;
    // "--name" and "--class" still override them.
    g_set_prgname(identifier);

    gboolean help = FALSE, version = FALSE, automation = FALSE;
    gchar** remaining = nullptr;
    GOptionEntry const entries[] = {
        {"help", 'h', 0, G_OPTION_ARG_NONE, &help, nullptr, nullptr},
        {"version", 0, 0, G_OPTION_ARG_NONE, &version, nullptr, nullptr},
        {"automation", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, &automation, nullptr, nullptr},
        {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_STRING_ARRAY, &remaining, nullptr, nullptr},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GOptionContext* context = g_option_context_new(nullptr);
    // Our own --help, in Vietnamese; GLib's would list its English groups.
    g_option_context_set_help_enabled(context, FALSE);
    g_option_context_add_main_entries(context, entries, nullptr);
    // GTK's options, read without opening a display.
    g_option_context_add_group(context, gtk_get_option_group(FALSE));

    gchar** copy = g_new0(gchar*, size_t(argc) + 1);
    for (int i = 0; i < argc; ++i)
        copy[i] = argv[i];
    gint copy_count = argc;
    gchar** parsed = copy;  // the parse reorders and drops entries of the array, never frees them
    GError* error = nullptr;
    CommandLine line;
    if (!g_option_context_parse(context, &copy_count, &parsed, &error)) {
        line.action = CommandLine::Action::Refused;
        line.refusal = error ? error->message : "?";
        g_clear_error(&error);
    } else if (remaining && remaining[0]) {
        line.action = CommandLine::Action::Refused;
        line.refusal = std::string("đối số không dùng được: ") + remaining[0];
    } else if (help) {
        line.action = CommandLine::Action::Help;
    } else if (version) {
        line.action = CommandLine::Action::Version;
    }
    // GTK's option parse sets the class to the name with a capital first
    // letter; the class is the identifier as it is, unless "--class" gave one.
    std::string capitalised = identifier;
    capitalised[0] = g_ascii_toupper(capitalised[0]);
    if (gdk_get_program_class() && capitalised == gdk_get_program_class())
        gdk_set_program_class(identifier);
    line.automation = automation;
    g_strfreev(remaining);
    g_free(copy);
    g_option_context_free(context);
    return line;
}

std::string usage_line(char const* argv0) { return "Cách dùng: " + program_name(argv0) + " [--help] [--version]"; }

std::string help_text(char const* argv0, char const* identifier)
{
    std::string const name = program_name(argv0);
    return "Cách dùng: " + name + " [TÙY CHỌN…]\n"
        "\n"
        "Mở cửa sổ bán hàng VELM Compact trên thư mục dữ liệu\n"
        "$XDG_DATA_HOME/" + identifier + " (mặc định ~/.local/share/" + identifier + ").\n"
        "Mỗi thư mục dữ liệu chỉ mở một cửa sổ.\n"
        "\n"
        "Tùy chọn:\n"
        "  -h, --help     in hướng dẫn này rồi thoát\n"
        "  --version      in tên và phiên bản rồi thoát\n"
        "\n"
        "Các tùy chọn của GTK (như --display=MÀN_HÌNH) cũng dùng được.\n";
}
