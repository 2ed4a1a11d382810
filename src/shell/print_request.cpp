/*
 * Turns the page's JSON arguments into a checked PrintRequest, then works out the sheet and the
 * printer to preselect. A receipt takes one step more: its element id goes into a script, and the
 * height measured there comes back to page_spec_for. Nothing is kept between calls, so the caller
 * carries the request along.
 */
#include "shell/print_request.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

constexpr double mm_per_css_px = 25.4 / 96.0;
constexpr double receipt_width_mm = 80;
constexpr double receipt_margin_mm = 5;
// PDF sizes are rounded to whole points: without this the last line spills
// onto a second page.
constexpr double receipt_slack_mm = 1;
// A sheet of exactly the nominal height spills 0.2 mm onto a second page.
constexpr double sheet_shortening_mm = 0.5;

// Letters, digits, '-' and '_' cannot close the quoted string in element_height_script, which does
// no escaping. Widening this set means adding escaping there.
bool element_id_is_plain(std::string const& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

Result<PrintRequest, Refusal> parse_print_request(nlohmann::json const& args)
{
    auto paper = args.find("paper");
    if (paper == args.end() || !paper->is_string())
        return Refusal {"invalid args for shell.print.page: missing paper"};
    PrintRequest request;
    std::string const name = paper->get<std::string>();
    if (name == "receipt-80")
        request.paper = PaperKind::Receipt80;
    else if (name == "a5-portrait")
        request.paper = PaperKind::A5Portrait;
    else if (name == "a4-portrait")
        request.paper = PaperKind::A4Portrait;
    else
        return Refusal {"invalid args for shell.print.page: unknown paper " + name};
    // For the other papers an elementId is ignored, even a malformed one.
    if (request.paper == PaperKind::Receipt80) {
        auto element = args.find("elementId");
        // The id goes into a script: only a plain id is taken.
        if (element == args.end() || !element->is_string() || !element_id_is_plain(element->get<std::string>()))
            return Refusal {"invalid args for shell.print.page: a receipt needs the elementId of the receipt"};
        request.element_id = element->get<std::string>();
    }
    return request;
}

PageSpec page_spec_for(PrintRequest const& request, double measured_px)
{
    switch (request.paper) {
    case PaperKind::Receipt80: {
        // A height of 480 px is 127 mm, so the sheet is 127 + 10 + 1 = 138 mm tall. NaN, infinity,
        // zero and negative heights count as no content, which leaves 11 mm.
        double content_mm = std::isfinite(measured_px) && measured_px > 0 ? measured_px * mm_per_css_px : 0;
        return {"receipt-80", "Phiếu 80 mm", "", receipt_width_mm, content_mm + 2 * receipt_margin_mm + receipt_slack_mm,
            receipt_margin_mm};
    }
    case PaperKind::A5Portrait:
        return {"a5-portrait", "A5", "iso_a5", 148, 210 - sheet_shortening_mm, 0};
    case PaperKind::A4Portrait:
        // A4 leaves the switch for the final return, so every path yields a page.
        break;
    }
    return {"a4-portrait", "A4", "iso_a4", 210, 297 - sheet_shortening_mm, 10};
}

std::optional<std::string> preselected_printer(PrintRequest const& request, std::vector<PrinterEntry> const& printers,
    std::optional<std::string> const& last_chosen)
{
    // The first match in list order wins.
    auto listed = [&](auto&& matches) -> std::optional<std::string> {
        for (auto const& printer : printers)
            if (matches(printer))
                return printer.name;
        return std::nullopt;
    };
    // A remembered printer that is gone from the list falls through to the rules below.
    if (last_chosen)
        if (auto found = listed([&](PrinterEntry const& p) { return p.name == *last_chosen; }))
            return found;
    std::string const& wanted = request.receipt_printer;
    if (request.paper == PaperKind::Receipt80 && !wanted.empty()) {
        // The name first: a queue's description may repeat another's name.
        if (auto found = listed([&](PrinterEntry const& p) { return p.name == wanted; }))
            return found;
        if (auto found = listed([&](PrinterEntry const& p) { return p.description == wanted; }))
            return found;
    }
    return listed([](PrinterEntry const& p) { return p.is_default; });
}

std::string element_height_script(std::string const& element_id)
{
    // A missing element answers -1 and an unrendered one 0; on_measured refuses both.
    return "(() => { const e = document.getElementById(\"" + element_id
        + "\"); return e ? e.getBoundingClientRect().height : -1; })()";
}
