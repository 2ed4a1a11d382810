#include "shell/print_service.h"

#include "contract/json_writer.h"
#include "shell/channel.h"
#include "shell/glib_owned.h"
#include "shell/scan_burst.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <system_error>

namespace {

constexpr char const* receipt_missing = "Không tìm thấy nội dung cần in.";
constexpr char const* dialog_already_open = "Hộp thoại in đang mở.";

// From a print's call for its dialog until the dialog closes: one dialog at
// a time, each with its own key filter.
bool dialog_pending = false;

struct PrintCall {
    GOwned<WebKitWebView> view;
    GtkWindow* parent;
    PrintRequest request;
    std::optional<std::filesystem::path> pdf_folder;
    Responder done;
    std::function<void(std::vector<std::string>)> scanned;
    std::optional<std::string> file;
    std::optional<std::string> failure;
    GOwned<WebKitPrintOperation> operation;
    PageSpec page;  // the dialog's, kept while the printers are listed
};

void answer(std::unique_ptr<PrintCall> call, bool printed)
{
    if (call->failure) {
        call->done(false, json_string(*call->failure));
        return;
    }
    JsonWriter reply;
    reply.begin_object();
    reply.key("printed");
    reply.boolean(printed);
    reply.key("file");
    if (call->file)
        reply.text(*call->file);
    else
        reply.null();
    reply.end_object();
    call->done(true, reply.release());
}

// The one place a page setup is made, for the dialog and for the PDF alike.
// `standard`: a printer's own sheet of the size (its A5 or A4, which GTK
// matches to the printer's paper of that name), with the page's content
// area the same as on the sheet of its own.
GOwned<GtkPageSetup> make_page_setup(PageSpec const& spec, bool standard)
{
    GOwned<GtkPageSetup> owned(gtk_page_setup_new());
    GtkPageSetup* setup = owned.get();
    bool const own_sheet = !standard || spec.standard_name.empty();
    GOwned<GtkPaperSize, gtk_paper_size_free> paper(own_sheet
        ? gtk_paper_size_new_custom(spec.name.c_str(), spec.display_name.c_str(), spec.width_mm, spec.height_mm, GTK_UNIT_MM)
        : gtk_paper_size_new(spec.standard_name.c_str()));
    // The sheet of its own is a little short of nominal (a full one spills
    // onto a second sheet): on the printer's, the bottom margin takes it up.
    double const shortening = own_sheet ? 0 : gtk_paper_size_get_height(paper.get(), GTK_UNIT_MM) - spec.height_mm;
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_paper_size(setup, paper.get());  // resets the margins: set them after
    gtk_page_setup_set_top_margin(setup, spec.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, spec.margin_mm + (shortening > 0 ? shortening : 0), GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, spec.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, spec.margin_mm, GTK_UNIT_MM);
    return owned;
}

std::filesystem::path next_pdf_path(std::filesystem::path const& folder)
{
    static std::atomic<int> counter{0};
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return folder / ("print-" + std::to_string(stamp) + "-" + std::to_string(++counter) + ".pdf");
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer data)
{
    static_cast<PrintCall*>(data)->failure = std::string("Không thể in: ") + (error ? error->message : "");
}

void on_finished(WebKitPrintOperation* operation, gpointer data)
{
    g_signal_handlers_disconnect_by_data(operation, data);
    answer(std::unique_ptr<PrintCall>(static_cast<PrintCall*>(data)), true);
}

// The printer last chosen in the dialog for each paper, for this run.
std::map<PaperKind, std::string>& last_chosen_printers()
{
    static std::map<PaperKind, std::string> chosen;
    return chosen;
}

// ---- the dialog's keys ------------------------------------------------------
// While the print dialog is open every key event of the program passes
// here first: a scanner's burst is taken out whole (its Enter would press
// "Print", its digits pick a printer by type-ahead), every other key goes on
// as typed, in order, at most a moment late.

// A held key with nothing after it goes on after this, by the clock: by the
// events' own times it is never part of a scan any more. Waiting longer than
// the gap covers the next key coming late through a busy main loop.
constexpr guint quiet_ms = 2 * scan_max_gap_ms + 10;

struct KeyFilter {
    ScanBurst burst;
    std::deque<GdkEvent*> held;
    std::vector<std::string> scans;
    guint timer = 0;
    int waits = 0;  // the quiet timer's turns given to events already waiting
};

KeyInput key_input(GdkEventKey const& key)
{
    KeyInput input;
    input.time_ms = key.time;
    if (key.type == GDK_KEY_RELEASE) {
        input.kind = KeyKind::Release;
        return input;
    }
    if (key.is_modifier) {
        input.kind = KeyKind::Modifier;
        return input;
    }
    bool const chord = key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK);
    if (!chord && (key.keyval == GDK_KEY_Return || key.keyval == GDK_KEY_KP_Enter || key.keyval == GDK_KEY_Tab)) {
        input.kind = KeyKind::End;
        return input;
    }
    gunichar c = gdk_keyval_to_unicode(key.keyval);
    if (!chord && c >= 0x20 && c != 0x7f) {
        char utf8[8] = {};
        g_unichar_to_utf8(c, utf8);
        input.kind = KeyKind::Printable;
        input.text = utf8;
        return input;
    }
    input.kind = KeyKind::Other;
    return input;
}

void release_held(KeyFilter& filter, size_t count)
{
    for (size_t i = 0; i < count && !filter.held.empty(); ++i) {
        GdkEvent* event = filter.held.front();
        filter.held.pop_front();
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

gboolean on_keys_quiet(gpointer data)
{
    auto* filter = static_cast<KeyFilter*>(data);
    // A key already waiting is judged by its own time first (a few turns:
    // a window that keeps drawing always has events waiting).
    if (gdk_events_pending() && filter->waits++ < 3)
        return G_SOURCE_CONTINUE;
    filter->timer = 0;
    release_held(*filter, filter->burst.quiet());
    return G_SOURCE_REMOVE;
}

void filter_event(GdkEvent* event, gpointer data)
{
    auto* filter = static_cast<KeyFilter*>(data);
    if (event->type != GDK_KEY_PRESS && event->type != GDK_KEY_RELEASE) {
        gtk_main_do_event(event);
        return;
    }
    BurstStep step = filter->burst.key(key_input(event->key));
    release_held(*filter, step.release);
    switch (step.fate) {
    case KeyFate::Pass:
        gtk_main_do_event(event);
        break;
    case KeyFate::Hold:
        filter->held.push_back(gdk_event_copy(event));
        if (filter->timer)
            g_source_remove(filter->timer);
        filter->waits = 0;
        filter->timer = g_timeout_add(quiet_ms, on_keys_quiet, filter);
        break;
    case KeyFate::Swallow:
        for (GdkEvent* held : filter->held)
            gdk_event_free(held);
        filter->held.clear();
        filter->scans.push_back(std::move(step.scan));
        break;
    }
}

// Runs the dialog with the filter in place; answers the scans it took out.
WebKitPrintOperationResponse run_dialog_without_scans(WebKitPrintOperation* operation, GtkWindow* parent,
    std::vector<std::string>& scans)
{
    KeyFilter filter;
    gdk_event_handler_set(filter_event, &filter, nullptr);
    WebKitPrintOperationResponse response = webkit_print_operation_run_dialog(operation, parent);
    gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
    if (filter.timer)
        g_source_remove(filter.timer);
    // Keys of a burst cut short by the closing go on to what now has the focus.
    release_held(filter, filter.held.size());
    scans = std::move(filter.scans);
    return response;
}

// ---- printing ---------------------------------------------------------------

void open_dialog(std::unique_ptr<PrintCall> call, std::vector<PrinterEntry> const& printers);

// The printers the dialog will list, found before it opens so that it can
// open on the right one; a backend that does not answer in time is left out.
constexpr guint printer_list_timeout_ms = 3000;

struct PrinterListing {
    std::unique_ptr<PrintCall> call;
    // Read once the list is done: a printer is announced before its
    // description is filled in.
    std::vector<GOwned<GtkPrinter>> printers;
    guint timer = 0;
    int owners = 2;  // the enumeration and the timer
};

void listing_done(PrinterListing* listing)
{
    if (listing->call) {
        std::vector<PrinterEntry> printers;
        for (auto const& owned : listing->printers) {
            GtkPrinter* printer = owned.get();
            char const* description = gtk_printer_get_description(printer);
            printers.push_back({gtk_printer_get_name(printer), description ? description : "", gtk_printer_is_default(printer) != FALSE});
        }
        listing->printers.clear();
        // Out of GTK's own callback first: the dialog runs a loop of its own.
        struct Opening {
            std::unique_ptr<PrintCall> call;
            std::vector<PrinterEntry> printers;
        };
        g_idle_add_full(G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* opening = static_cast<Opening*>(data);
                open_dialog(std::move(opening->call), opening->printers);
                return G_SOURCE_REMOVE;
            },
            new Opening{std::move(listing->call), std::move(printers)}, [](gpointer data) { delete static_cast<Opening*>(data); });
    }
    if (--listing->owners == 0)
        delete listing;
}

gboolean on_printer_found(GtkPrinter* printer, gpointer data)
{
    auto* listing = static_cast<PrinterListing*>(data);
    if (listing->call)
        listing->printers.push_back(g_owned_ref(printer));
    return FALSE;  // go on
}

void on_printers_listed(gpointer data)
{
    auto* listing = static_cast<PrinterListing*>(data);
    if (listing->timer) {
        g_source_remove(listing->timer);
        listing->timer = 0;
        --listing->owners;
    }
    listing_done(listing);
}

gboolean on_printer_list_timeout(gpointer data)
{
    auto* listing = static_cast<PrinterListing*>(data);
    listing->timer = 0;
    listing_done(listing);
    return G_SOURCE_REMOVE;
}

void start_print(std::unique_ptr<PrintCall> call, double measured_px)
{
    PageSpec const spec = page_spec_for(call->request, measured_px);
    if (!call->pdf_folder) {
        if (dialog_pending) {
            call->failure = dialog_already_open;
            answer(std::move(call), false);
            return;
        }
        dialog_pending = true;
        // The dialog waits for the list of printers.
        call->page = spec;
        auto* listing = new PrinterListing{std::move(call), {}, 0, 2};
        listing->timer = g_timeout_add(printer_list_timeout_ms, on_printer_list_timeout, listing);
        gtk_enumerate_printers(on_printer_found, listing, on_printers_listed, FALSE);
        return;
    }
    GOwned<GtkPageSetup> setup = make_page_setup(spec, false);
    GOwned<GtkPrintSettings> owned_settings(gtk_print_settings_new());
    GtkPrintSettings* settings = owned_settings.get();
    gtk_print_settings_set_paper_size(settings, gtk_page_setup_get_paper_size(setup.get()));
    gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
    std::error_code ec;
    std::filesystem::create_directories(*call->pdf_folder, ec);
    std::filesystem::path file = next_pdf_path(*call->pdf_folder);
    std::string uri = owned_text(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
    call->file = file.string();
    // Test prints stay out of the desktop's list of recent files.
    g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
    call->operation.reset(webkit_print_operation_new(call->view.get()));
    webkit_print_operation_set_page_setup(call->operation.get(), setup.get());
    webkit_print_operation_set_print_settings(call->operation.get(), settings);

    WebKitPrintOperation* operation = call->operation.get();
    PrintCall* raw = call.release();  // owned by the signal handlers from here on
    g_signal_connect(operation, "failed", G_CALLBACK(on_failed), raw);
    g_signal_connect(operation, "finished", G_CALLBACK(on_finished), raw);
    webkit_print_operation_print(operation);
}

void open_dialog(std::unique_ptr<PrintCall> call, std::vector<PrinterEntry> const& printers)
{
    PaperKind const paper = call->request.paper;
    auto& chosen = last_chosen_printers();
    auto last = chosen.find(paper);
    std::optional<std::string> printer
        = preselected_printer(call->request, printers, last == chosen.end() ? std::nullopt : std::optional(last->second));
    // A real printer prints an A5 or A4 page on its own sheet of that size.
    GOwned<GtkPageSetup> setup = make_page_setup(call->page, true);
    GOwned<GtkPrintSettings> owned_settings(gtk_print_settings_new());
    GtkPrintSettings* settings = owned_settings.get();
    gtk_print_settings_set_paper_size(settings, gtk_page_setup_get_paper_size(setup.get()));
    gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
    if (printer)
        gtk_print_settings_set_printer(settings, printer->c_str());
    call->operation.reset(webkit_print_operation_new(call->view.get()));
    webkit_print_operation_set_page_setup(call->operation.get(), setup.get());
    webkit_print_operation_set_print_settings(call->operation.get(), settings);

    // Ours until the dialog is read, whenever the print ends.
    GOwned<WebKitPrintOperation> operation_ref = g_owned_ref(call->operation.get());
    WebKitPrintOperation* operation = operation_ref.get();
    PrintCall* raw = call.release();  // owned by the signal handlers from here on
    g_signal_connect(operation, "failed", G_CALLBACK(on_failed), raw);
    g_signal_connect(operation, "finished", G_CALLBACK(on_finished), raw);
    // Returns when the dialog closes; printing then goes on until "finished".
    std::vector<std::string> scans;
    WebKitPrintOperationResponse response = run_dialog_without_scans(operation, raw->parent, scans);
    dialog_pending = false;
    auto scanned = raw->scanned;
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
        g_signal_handlers_disconnect_by_data(operation, raw);
        answer(std::unique_ptr<PrintCall>(raw), false);
    } else if (char const* used = gtk_print_settings_get_printer(webkit_print_operation_get_print_settings(operation))) {
        chosen[paper] = used;
    }
    if (!scans.empty() && scanned)
        scanned(std::move(scans));
}

void on_measured(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PrintCall> call(static_cast<PrintCall*>(data));
    GError* error = nullptr;
    GOwned<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
    double height = -1;
    if (value && jsc_value_is_number(value.get()))
        height = jsc_value_to_double(value.get());
    if (error)
        g_error_free(error);
    if (height <= 0) {
        call->failure = receipt_missing;
        answer(std::move(call), false);
        return;
    }
    start_print(std::move(call), height);
}

}  // namespace

void print_web_view(WebKitWebView* view, GtkWindow* parent, PrintRequest request,
    std::optional<std::filesystem::path> pdf_folder, Responder done,
    std::function<void(std::vector<std::string> codes)> scanned)
{
    if (!view) {
        done(false, json_string("Cửa sổ chưa sẵn sàng để in."));
        return;
    }
    std::unique_ptr<PrintCall> call(new PrintCall{
        g_owned_ref(view), parent, std::move(request), std::move(pdf_folder), std::move(done), std::move(scanned), {}, {}, {}, {}});
    if (call->request.paper != PaperKind::Receipt80) {
        start_print(std::move(call), 0);
        return;
    }
    std::string script = element_height_script(call->request.element_id);
    PrintCall* raw = call.release();
    webkit_web_view_evaluate_javascript(raw->view.get(), script.c_str(), -1, nullptr, nullptr, nullptr, on_measured, raw);
}
