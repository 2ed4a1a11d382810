// The sale commands as the page reaches them: through the dispatcher of
// build/velm-cmd on a fresh database with the seed data, arguments and
// answers in JSON.
#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

// The answers, one per line, with the sale's time stamp replaced by "T".
std::vector<std::string> answers_of(std::string const& text)
{
    // Static, so the pattern is compiled once. It also checks the format: a stamp without exactly
    // three digits of milliseconds is left as it is and fails the comparison.
    static std::regex const stamp(R"("createdAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}")");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::regex_replace(line, stamp, R"("createdAt":"T")"));
    return lines;
}

}

TEST(SalesDriver, CommandsAnswerThroughTheDispatcher)
{
    TempDataFolder home;
    // Both variables point into the temporary folder, which keeps the program away from the data
    // of whoever runs the tests.
    std::vector<std::string> environment{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "xdg").string()};
    // Sent with the save and the checkout and expected back in the list, byte for byte, so its
    // keys must stand in the order the program writes them.
    std::string const items = R"([{"productId":5,"quantity":2,"unitPrice":12000},{"productId":1,"quantity":3,"unitPrice":4000}])";
    // One process runs these commands in turn, and later ones build on earlier ones. The draft is
    // saved in braces and capitals, sold by its bare hex digits and deleted by its hyphenated id,
    // all the same order. The checkout closes it, so the second list is empty and the delete finds
    // nothing, which is no error.
    std::string const input =
        "sale_draft_save {\"input\":{\"id\":\"{3B241101-E2BB-4255-8CAF-4136C566A962}\",\"label\":\" Đơn 01 \",\"customerName\":\"Chị Hoa\","
        "\"customerPhone\":\"0903 123 456\",\"note\":\"\",\"paymentMethod\":\"debt\",\"cashReceived\":0,\"items\":" + items + "}}\n"
        "sale_drafts_list {}\n"
        "sale_checkout {\"input\":{\"draftId\":\"3b241101e2bb42558caf4136c566a962\",\"customerName\":\"Chị Hoa\","
        "\"customerPhone\":\"0903 123 456\",\"note\":\"Giao chiều\",\"paymentMethod\":\"debt\",\"cashReceived\":0,\"items\":" + items + "}}\n"
        "sale_drafts_list {}\n"
        "sale_return {\"input\":{\"saleOrderId\":1,\"note\":\"Hộp móp\",\"items\":[{\"saleOrderItemId\":1,\"quantity\":1}]}}\n"
        "sales_history_list {\"filter\":{\"fromDate\":\"2000-01-01\",\"toDate\":\"2999-12-31\",\"keyword\":\"dh-0\"}}\n"
        "sale_order_get {\"orderId\":0}\n"
        "sale_checkout {\"input\":{\"customerName\":\"\",\"customerPhone\":\"\",\"note\":\"\",\"paymentMethod\":\"cash\",\"cashReceived\":0,"
        "\"items\":[{\"productId\":3,\"quantity\":1,\"unitPrice\":68000}]}}\n"
        "sale_checkout {\"input\":{\"customerName\":\"\",\"customerPhone\":\"\",\"note\":\"\",\"paymentMethod\":\"cash\",\"items\":[]}}\n"
        "sale_draft_delete {\"draftId\":\"3b241101-e2bb-4255-8caf-4136c566a962\"}\n"
        "sales_products_list {}\n";
    DriverRun run = run_velm_cmd(environment, input);
    // Three of the commands answer "err", yet the run ends with 0: a refused command neither stops
    // the rest nor changes the exit code.
    ASSERT_EQ(run.exit_code, 0) << run.err;

    // Everything before the status is the same after the sale and after the return, also the total
    // of 2 x 12,000 + 3 x 4,000 = 36,000.
    std::string const order_head = R"({"id":1,"code":"DH-000001","customerName":"Chị Hoa","customerPhone":"0903 123 456","note":"Giao chiều",)"
                                   R"("total":36000,"paymentMethod":"debt","cashReceived":0,"changeDue":0,)";
    // Only the first line is ever returned here, so only its count varies: 0 after the checkout, 1
    // after the return.
    auto order_lines = [](int returned) {
        return R"("items":[{"id":1,"productId":5,"productName":"Sữa tươi có đường","productCode":"STVCD-1","unit":"Hộp","quantity":2,)"
               R"("unitPrice":12000,"lineTotal":24000,"returnedQuantity":)" + std::to_string(returned) + R"(},)"
               R"({"id":2,"productId":1,"productName":"Mì ăn liền gói 200g","productCode":"MTHHG200-1","unit":"Gói","quantity":3,)"
               R"("unitPrice":4000,"lineTotal":12000,"returnedQuantity":0}]})";
    };
    std::vector<std::string> answers = answers_of(run.out);
    // Has to stop the test on a wrong count, since back() on an empty vector is undefined.
    ASSERT_EQ(answers.size(), 11u) << run.out;
    answers.back() = answers.back().substr(0, 200);  // the list's first product is enough here
    // Refusals by a command come as an object with a code and a message, while arguments that lack
    // a field are answered with a plain string.
    std::vector<std::string> const expected = {
        "ok null",
        R"(ok [{"id":"3b241101-e2bb-4255-8caf-4136c566a962","label":"Đơn 01","customerName":"Chị Hoa","customerPhone":"0903 123 456",)"
        R"("note":"","paymentMethod":"debt","cashReceived":0,"items":)" + items + "}]",
        "ok " + order_head + R"("status":"completed","createdAt":"T",)" + order_lines(0),
        "ok []",
        "ok " + order_head + R"("status":"partial_return","createdAt":"T",)" + order_lines(1),
        R"(ok [{"id":1,"code":"DH-000001","customerName":"Chị Hoa","total":36000,"paymentMethod":"debt","status":"partial_return",)"
        R"("createdAt":"T","itemCount":2}])",
        R"(err {"code":"VALIDATION_ERROR","message":"Mã đơn bán không hợp lệ."})",
        R"(err {"code":"CONFLICT","message":"Bánh quy bơ chỉ còn 0 Hộp. Vui lòng giảm số lượng."})",
        R"(err "invalid args `input` for command `sale_checkout`: missing field `cashReceived`")",
        "ok null",
        std::string(R"(ok [{"id":8,"name":"Bánh phủ ca cao hộp 12 cái","code":"BCH12-1","barcode":"8801117510003","salePrice":52000,)"
                    R"("stock":7,"unit":"Hộp","emoji":"🍫","coverImageId":null},{"id":3,"name":"Bánh quy bơ","code":"BQBD-1","barcode":"",)")
            .substr(0, 200),
    };
    EXPECT_EQ(answers, expected);
}

TEST(SalesDriver, AProcessKilledInsideACheckoutOrAReturnLeavesNoTrace)
{
    TempDataFolder home;
    std::vector<std::string> environment{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "xdg").string()};
    std::string const checkout = "sale_checkout {\"input\":{\"customerName\":\"Chị Hoa\",\"customerPhone\":\"\",\"note\":\"\","
                                 "\"paymentMethod\":\"debt\",\"cashReceived\":0,\"items\":[{\"productId\":1,\"quantity\":2,\"unitPrice\":4000}]}}\n";
    std::string const give_back = "sale_return {\"input\":{\"saleOrderId\":1,\"note\":\"Khách đổi ý\",\"items\":[{\"saleOrderItemId\":1,\"quantity\":1}]}}\n";
    std::string const look = "sale_order_get {\"orderId\":1}\n";

    // Once in the middle of the checkout and once at the last step before COMMIT, when its writes
    // are done but not yet final.
    for (char const* point : {"VELM_TEST_SEAM_KILL=sale_checkout.lines_read", "VELM_TEST_SEAM_KILL=transaction.commit"}) {
        SCOPED_TRACE(point);
        // A copy, so the kill switch reaches only the run that is meant to die and not the one
        // that looks afterwards.
        auto with_kill = environment;
        with_kill.push_back(point);
        // 128 + 9 is the usual exit code for a process ended by SIGKILL. No destructor or rollback
        // runs then, so undoing the writes is left to SQLite when the file is next opened.
        EXPECT_EQ(run_velm_cmd_testing(with_kill, checkout).exit_code, 128 + 9);
        EXPECT_EQ(run_velm_cmd(environment, look).out, "err {\"code\":\"NOT_FOUND\",\"message\":\"Không tìm thấy đơn bán.\"}\n");
    }
    // The same checkout now goes through and becomes order 1, the id that the return and the look
    // name: the killed attempts used up no number.
    ASSERT_TRUE(run_velm_cmd(environment, checkout).out.starts_with("ok "));
    auto with_kill = environment;
    with_kill.push_back("VELM_TEST_SEAM_KILL=transaction.commit");
    EXPECT_EQ(run_velm_cmd_testing(with_kill, give_back).exit_code, 128 + 9);
    // The order still counts as "completed"; a return of one of its two units that had survived
    // would show "partial_return".
    EXPECT_NE(run_velm_cmd(environment, look).out.find("\"status\":\"completed\""), std::string::npos);
}
