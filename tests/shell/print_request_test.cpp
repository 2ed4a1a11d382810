/*
 * Follows a print request from the page's JSON arguments to a page size and a printer.
 * parse_print_request accepts or refuses the arguments, page_spec_for turns a paper and a measured
 * height into millimetres and a display name, and preselected_printer picks a name out of a list.
 * The tests pass plain values and compare results, so they need neither a printer nor a window.
 */
#include "shell/print_request.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(PrintRequest, ParsesThePapersAndRefusesTheRest)
{
    // A null refusal means the arguments must parse; otherwise the error's text must match word
    // for word.
    struct Case { char const* args; char const* refusal; };
    Case const cases[] = {
        {R"({"paper":"receipt-80","elementId":"sale-receipt"})", nullptr},
        {R"({"paper":"a5-portrait"})", nullptr},
        {R"({"paper":"a4-portrait","elementId":"ignored"})", nullptr},
        {R"({})", "invalid args for shell.print.page: missing paper"},
        {R"({"paper":"letter"})", "invalid args for shell.print.page: unknown paper letter"},
        {R"({"paper":"receipt-80"})", "invalid args for shell.print.page: a receipt needs the elementId of the receipt"},
        // The id is put into a script: anything but a plain id is refused.
        {R"({"paper":"receipt-80","elementId":"x\"); alert(1); (\""})", "invalid args for shell.print.page: a receipt needs the elementId of the receipt"},
        {R"({"paper":"receipt-80","elementId":""})", "invalid args for shell.print.page: a receipt needs the elementId of the receipt"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.args);
        auto parsed = parse_print_request(nlohmann::json::parse(c.args));
        // ASSERT leaves the test on a mismatch, so error() below is read from a result that does
        // hold an error.
        ASSERT_EQ(parsed.is_error(), c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_EQ(parsed.error().text, c.refusal);
        }
    }
}

TEST(PrintRequest, ReceiptPaperFollowsTheMeasuredHeight)
{
    PrintRequest receipt{PaperKind::Receipt80, "sale-receipt", {}};
    PageSpec spec = page_spec_for(receipt, 384);  // 384 px = 101.6 mm
    EXPECT_EQ(spec.width_mm, 80);
    EXPECT_EQ(spec.margin_mm, 5);
    // The receipt's 101.6 mm (384 px / 96 per inch * 25.4), the 5 mm margin at top and bottom, and
    // 1 mm more: 112.6 mm.
    EXPECT_NEAR(spec.height_mm, 101.6 + 10 + 1, 1e-9);
    EXPECT_LT(page_spec_for(receipt, 100).height_mm, spec.height_mm);

    // A sheet has a fixed height, so a measured height of 0 must not shrink it.
    PageSpec a5 = page_spec_for(PrintRequest{PaperKind::A5Portrait, {}, {}}, 0);
    EXPECT_EQ(a5.width_mm, 148);
    EXPECT_EQ(a5.margin_mm, 0);
    EXPECT_LT(a5.height_mm, 210);  // a full 210 mm spills onto a second sheet
    EXPECT_GT(a5.height_mm, 209);
}

TEST(PrintRequest, PapersHaveTheirShopNames)
{
    EXPECT_EQ(page_spec_for(PrintRequest{PaperKind::Receipt80, "r", {}}, 100).display_name, "Phiếu 80 mm");
    EXPECT_EQ(page_spec_for(PrintRequest{PaperKind::A5Portrait, {}, {}}, 0).display_name, "A5");
    EXPECT_EQ(page_spec_for(PrintRequest{PaperKind::A4Portrait, {}, {}}, 0).display_name, "A4");
}

TEST(PrintRequest, PreselectsTheLastChosenThenTheReceiptPrinterThenTheDefault)
{
    // An entry is a queue's name, its description and whether it is the default. "Thermal80" is
    // one queue's name and Kitchen's description, so a setting of that text fits two entries and
    // the name must win.
    std::vector<PrinterEntry> const shop = {
        {"Print to File", "", false},
        {"OfficeA4", "Máy in văn phòng", true},
        {"Thermal80", "Máy in nhiệt quầy", false},
        {"Kitchen", "Thermal80", false},
    };
    PrintRequest const receipt{PaperKind::Receipt80, "sale-receipt", "Máy in nhiệt quầy"};
    // Carries the same receipt printer as the receipt above, to show that the setting has no say
    // for other papers.
    PrintRequest const voucher{PaperKind::A5Portrait, {}, "Máy in nhiệt quầy"};
    PrintRequest const report{PaperKind::A4Portrait, {}, {}};
    using Choice = std::optional<std::string>;
    struct Case {
        char const* name;
        PrintRequest request;
        std::vector<PrinterEntry> printers;
        // Empty when nothing was chosen before. An empty `chosen` means that no printer is
        // preselected.
        Choice last;
        Choice chosen;
    };
    Case const cases[] = {
        {"a receipt: the printer described as the setting", receipt, shop, {}, "Thermal80"},
        {"a receipt: the setting as a queue's name, before another's description",
            PrintRequest{PaperKind::Receipt80, "r", "Thermal80"}, shop, {}, "Thermal80"},
        {"a receipt: the one chosen last wins over the setting", receipt, shop, "Kitchen", "Kitchen"},
        {"a receipt: a last choice no longer listed is passed over", receipt, shop, "Gone", "Thermal80"},
        {"a receipt: no printer of the setting's name, the default", PrintRequest{PaperKind::Receipt80, "r", "Máy khác"}, shop, {}, "OfficeA4"},
        {"a receipt without a setting: the default", PrintRequest{PaperKind::Receipt80, "r", ""}, shop, {}, "OfficeA4"},
        {"a voucher ignores the receipt printer", voucher, shop, {}, "OfficeA4"},
        {"a voucher: its own last choice", voucher, shop, "Thermal80", "Thermal80"},
        {"a report: the default", report, shop, {}, "OfficeA4"},
        {"no default and nothing matching: the dialog's own choice", report, {{"Print to File", "", false}}, {}, std::nullopt},
        {"no printers at all", receipt, {}, "Thermal80", std::nullopt},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preselected_printer(c.request, c.printers, c.last), c.chosen);
    }
}
