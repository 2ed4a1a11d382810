// The shell's print service: prints what the web view shows on a paper the
// page names. WebKitGTK ignores CSS page sizes, so the paper and the margins
// are set natively, on the GtkPageSetup.
#pragma once

#include "shell/print_request.h"
#include "shell/responder.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWindow GtkWindow;

// Measures the receipt element first when the paper follows it. Without
// `pdf_folder` it opens the print dialog with the paper and the printer
// preselected; with it (automation only) it writes a PDF there, no dialog.
// `done` is called once, with the reply's JSON ({"printed", "file"}) or a
// refusal text as JSON. While the dialog is open a barcode scanner's codes
// never reach it: `scanned` gets them, in order, once it has closed.
void print_web_view(WebKitWebView* view, GtkWindow* parent, PrintRequest request,
    std::optional<std::filesystem::path> pdf_folder, Responder done,
    std::function<void(std::vector<std::string> codes)> scanned);
