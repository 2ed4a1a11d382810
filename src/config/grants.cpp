#include "config/grants.h"

#include <algorithm>
#include <array>

namespace {

constexpr GrantEntry local_main(std::string_view operation) { return {operation, CallContext::Local, "main"}; }

// The shell's default sets of its core services, plus destroying the window,
// both link-opening operations, all self-update operations and restarting.
// Not granted: the window's setters, closing and creating windows, ending
// the process. Those hundred stay whole though the page calls only ten and
// the shell serves few more: the table is what a page may ask, and a granted
// operation the shell lacks answers "not provided", not the gate's refusal.
// The hundred and first, printing on a page setup, is this program's own.
constexpr std::array grants = {
    // window (29)
    local_main("shell.window.list"), local_main("shell.window.available_monitors"),
    local_main("shell.window.current_monitor"), local_main("shell.window.primary_monitor"),
    local_main("shell.window.monitor_from_point"), local_main("shell.window.cursor_position"),
    local_main("shell.window.inner_position"), local_main("shell.window.outer_position"),
    local_main("shell.window.inner_size"), local_main("shell.window.outer_size"),
    local_main("shell.window.scale_factor"), local_main("shell.window.theme"),
    local_main("shell.window.title"), local_main("shell.window.activity_name"),
    local_main("shell.window.scene_identifier"), local_main("shell.window.is_always_on_top"),
    local_main("shell.window.is_closable"), local_main("shell.window.is_decorated"),
    local_main("shell.window.is_enabled"), local_main("shell.window.is_focused"),
    local_main("shell.window.is_fullscreen"), local_main("shell.window.is_maximizable"),
    local_main("shell.window.is_maximized"), local_main("shell.window.is_minimizable"),
    local_main("shell.window.is_minimized"), local_main("shell.window.is_resizable"),
    local_main("shell.window.is_visible"), local_main("shell.window.toggle_maximize"),
    local_main("shell.window.destroy"),
    // menu (22)
    local_main("shell.menu.new"), local_main("shell.menu.append"), local_main("shell.menu.prepend"),
    local_main("shell.menu.insert"), local_main("shell.menu.remove"), local_main("shell.menu.remove_at"),
    local_main("shell.menu.items"), local_main("shell.menu.get"), local_main("shell.menu.popup"),
    local_main("shell.menu.create_default"), local_main("shell.menu.set_as_app_menu"),
    local_main("shell.menu.set_as_window_menu"), local_main("shell.menu.text"),
    local_main("shell.menu.set_text"), local_main("shell.menu.is_enabled"),
    local_main("shell.menu.set_enabled"), local_main("shell.menu.set_accelerator"),
    local_main("shell.menu.set_as_windows_menu"), local_main("shell.menu.set_as_help_menu"),
    local_main("shell.menu.is_checked"), local_main("shell.menu.set_checked"),
    local_main("shell.menu.set_icon"),
    // tray (12)
    local_main("shell.tray.new"), local_main("shell.tray.get_by_id"), local_main("shell.tray.remove_by_id"),
    local_main("shell.tray.set_icon"), local_main("shell.tray.set_menu"), local_main("shell.tray.set_tooltip"),
    local_main("shell.tray.set_title"), local_main("shell.tray.set_visible"),
    local_main("shell.tray.set_temp_dir_path"), local_main("shell.tray.set_icon_as_template"),
    local_main("shell.tray.set_show_menu_on_left_click"), local_main("shell.tray.icon_rect"),
    // app (8)
    local_main("shell.app.name"), local_main("shell.app.version"), local_main("shell.app.identifier"),
    local_main("shell.app.bundle_type"), local_main("shell.app.supports_multiple_windows"),
    local_main("shell.app.shell_version"), local_main("shell.app.register_listener"),
    local_main("shell.app.remove_listener"),
    // path (8)
    local_main("shell.path.basename"), local_main("shell.path.dirname"), local_main("shell.path.extname"),
    local_main("shell.path.is_absolute"), local_main("shell.path.join"), local_main("shell.path.normalize"),
    local_main("shell.path.resolve"), local_main("shell.path.resolve_directory"),
    // image (5)
    local_main("shell.image.from_bytes"), local_main("shell.image.from_path"), local_main("shell.image.new"),
    local_main("shell.image.rgba"), local_main("shell.image.size"),
    // event (4)
    local_main("shell.event.emit"), local_main("shell.event.emit_to"), local_main("shell.event.listen"),
    local_main("shell.event.unlisten"),
    // self-update (4)
    local_main("shell.updater.check"), local_main("shell.updater.download"), local_main("shell.updater.install"),
    local_main("shell.updater.download_and_install"),
    // web view (4)
    local_main("shell.webview.list"), local_main("shell.webview.position"), local_main("shell.webview.size"),
    local_main("shell.webview.toggle_devtools"),
    // link opening (2)
    local_main("shell.opener.open"), local_main("shell.opener.reveal"),
    // process (1)
    local_main("shell.process.restart"),
    // resources (1)
    local_main("shell.resources.close"),
    // printing with a page setup (1): receipts, vouchers, reports
    local_main("shell.print.page"),
};
static_assert(grants.size() == 101);

}  // namespace

std::span<GrantEntry const> grant_table() { return grants; }

std::string not_allowed_text(std::string_view name)
{
    return "Command " + std::string(name) + " not allowed by ACL";
}

Result<void, Refusal> pass_gate(std::string_view name, CallContext context, std::string_view window_label)
{
    bool is_service = name.substr(0, service_prefix.size()) == service_prefix;
    if (!is_service) {
        // The program's own commands pass unchecked from its own pages only.
        if (context == CallContext::Local)
            return {};
        return Refusal {not_allowed_text(name)};
    }
    bool allowed = std::any_of(grants.begin(), grants.end(), [&](GrantEntry const& g) {
        return g.operation == name && g.context == context && g.window == window_label;
    });
    if (allowed)
        return {};
    return Refusal {not_allowed_text(name)};
}
