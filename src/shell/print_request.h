// What the page asks the print service for, and the paper it gets. No GTK
// here: the GTK side turns a PageSpec into its page setup in one place.
#pragma once

#include "lib/error.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

inline constexpr char const* print_operation = "shell.print.page";

enum class PaperKind {
    Receipt80,   // 80 mm wide, as tall as the measured element
    A5Portrait,  // vouchers: no margins
    A4Portrait,  // reports and plain pages
};

struct PrintRequest {
    PaperKind paper = PaperKind::A4Portrait;
    // Receipt80 only: the element whose height sets the paper's height.
    std::string element_id;
    // Receipt80 only: the receipt printer's name from the settings, empty
    // when none is set (filled in by the channel, not sent by the page).
    std::string receipt_printer;
};

struct PageSpec {
    std::string name;  // the custom paper's name
    std::string display_name;  // what the print dialog calls it
    // A printer's own sheet of this size ("iso_a5"), used where a printer is
    // chosen; empty for the receipt, which is always a paper of its own.
    std::string standard_name;
    double width_mm = 0;
    double height_mm = 0;
    double margin_mm = 0;  // the same on all four sides
};

// The request, or the refusal for the page.
Result<PrintRequest, Refusal> parse_print_request(nlohmann::json const& args);

// The page for a request; `measured_px` is the element's height in CSS
// pixels (receipts only).
PageSpec page_spec_for(PrintRequest const& request, double measured_px);

// The script that answers the element's height in CSS pixels, or -1.
std::string element_height_script(std::string const& element_id);

// A printer as the print dialog lists it.
struct PrinterEntry {
    std::string name;
    std::string description;
    bool is_default = false;
};

// The printer the dialog opens on: the one last chosen in this run for that
// paper, else (receipts only) the one whose name or description is the
// settings' receipt printer, else the system's default; none when the list
// has none of these. A printer no longer listed is never chosen.
std::optional<std::string> preselected_printer(PrintRequest const& request, std::vector<PrinterEntry> const& printers,
    std::optional<std::string> const& last_chosen);
