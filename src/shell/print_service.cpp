#include "shell/print_service.h"

#include "contract/json_writer.h"
#include "shell/channel.h"
#include "shell/glib_owned.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>

namespace {

constexpr char const* receipt_missing = "Không tìm thấy nội dung cần in.";

struct PrintCall {
    GOwned<WebKitWebView> view;
    GtkWindow* parent;
    PrintRequest request;
    std::optional<std::filesystem::path> pdf_folder;
    std::function<void(bool, std::string)> done;
    std::optional<std::string> file;
    std::optional<std::string> failure;
    GOwned<WebKitPrintOperation> operation;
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
GOwned<GtkPageSetup> make_page_setup(PageSpec const& spec)
{
    GOwned<GtkPageSetup> owned(gtk_page_setup_new());
    GtkPageSetup* setup = owned.get();
    GOwned<GtkPaperSize, gtk_paper_size_free> paper(
        gtk_paper_size_new_custom(spec.name.c_str(), spec.name.c_str(), spec.width_mm, spec.height_mm, GTK_UNIT_MM));
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_paper_size(setup, paper.get());  // resets the margins: set them after
    gtk_page_setup_set_top_margin(setup, spec.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, spec.margin_mm, GTK_UNIT_MM);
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

void start_print(std::unique_ptr<PrintCall> call, double measured_px)
{
    GOwned<GtkPageSetup> setup = make_page_setup(page_spec_for(call->request, measured_px));
    GOwned<GtkPrintSettings> owned_settings(gtk_print_settings_new());
    GtkPrintSettings* settings = owned_settings.get();
    gtk_print_settings_set_paper_size(settings, gtk_page_setup_get_paper_size(setup.get()));
    gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
    if (call->pdf_folder) {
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
    }
    call->operation.reset(webkit_print_operation_new(call->view.get()));
    webkit_print_operation_set_page_setup(call->operation.get(), setup.get());
    webkit_print_operation_set_print_settings(call->operation.get(), settings);

    WebKitPrintOperation* operation = call->operation.get();
    PrintCall* raw = call.release();  // owned by the signal handlers from here on
    g_signal_connect(operation, "failed", G_CALLBACK(on_failed), raw);
    g_signal_connect(operation, "finished", G_CALLBACK(on_finished), raw);
    if (raw->pdf_folder) {
        webkit_print_operation_print(operation);
        return;
    }
    // Returns when the dialog closes; printing then goes on until "finished".
    if (webkit_print_operation_run_dialog(operation, raw->parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
        g_signal_handlers_disconnect_by_data(operation, raw);
        answer(std::unique_ptr<PrintCall>(raw), false);
    }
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
    std::optional<std::filesystem::path> pdf_folder, std::function<void(bool ok, std::string json)> done)
{
    if (!view) {
        done(false, json_string("Cửa sổ chưa sẵn sàng để in."));
        return;
    }
    std::unique_ptr<PrintCall> call(new PrintCall{
        g_owned_ref(view), parent, std::move(request), std::move(pdf_folder), std::move(done), {}, {}, {}});
    if (call->request.paper != PaperKind::Receipt80) {
        start_print(std::move(call), 0);
        return;
    }
    std::string script = element_height_script(call->request.element_id);
    PrintCall* raw = call.release();
    webkit_web_view_evaluate_javascript(raw->view.get(), script.c_str(), -1, nullptr, nullptr, nullptr, on_measured, raw);
}
