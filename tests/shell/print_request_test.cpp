#include "shell/print_request.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(PrintRequest, ParsesThePapersAndRefusesTheRest)
{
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
        ASSERT_EQ(parsed.is_error(), c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_EQ(parsed.error().text, c.refusal);
        }
    }
}

TEST(PrintRequest, ReceiptPaperFollowsTheMeasuredHeight)
{
    PrintRequest receipt{PaperKind::Receipt80, "sale-receipt"};
    PageSpec spec = page_spec_for(receipt, 384);  // 384 px = 101.6 mm
    EXPECT_EQ(spec.width_mm, 80);
    EXPECT_EQ(spec.margin_mm, 5);
    EXPECT_NEAR(spec.height_mm, 101.6 + 10 + 1, 1e-9);
    EXPECT_LT(page_spec_for(receipt, 100).height_mm, spec.height_mm);

    PageSpec a5 = page_spec_for(PrintRequest{PaperKind::A5Portrait, {}}, 0);
    EXPECT_EQ(a5.width_mm, 148);
    EXPECT_EQ(a5.margin_mm, 0);
    EXPECT_LT(a5.height_mm, 210);  // a full 210 mm spills onto a second sheet
    EXPECT_GT(a5.height_mm, 209);
}
