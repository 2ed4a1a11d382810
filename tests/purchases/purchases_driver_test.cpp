// Goods-in receipts and the debt books as the page reaches them: through the
// dispatcher of build/velm-cmd, arguments and answers in JSON. Time stamps
// are masked; their form is checked by the command tests.
#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

// Splits driver output into one string per answer and replaces the value of the two time stamp
// keys with "*", so that answers can be compared whole. Other fields stay as they came, which
// means key order and spacing count in the comparison too.
std::vector<std::string> masked_lines(std::string const& text)
{
    // The raw string needs the delimiter "re" because the pattern itself contains a closing
    // parenthesis followed by a quote, which would end a plain raw string early. An empty stamp
    // matches as well.
    static std::regex const stamp(R"re("(createdAt|lastTransactionAt)":"[^"]*")re");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::regex_replace(line, stamp, "\"$1\":\"*\""));
    return lines;
}

}

TEST(PurchasesDriver, ReceiptsAndDebtBooksAnswerThroughTheDispatcher)
{
    // Both variables point into a temporary folder, so the ids and codes expected below can start
    // at 1 and the user's own data stays out of the run.
    TempDataFolder home;
    std::vector<std::string> environment{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "xdg").string()};
    // One command per line, run in order against the same data, so later lines depend on earlier
    // ones. The unpaid receipt opens supplier account 1 at 4 x 59,000 = 236,000; the payment of
    // 36,000 leaves 200,000, which is why adjusting to 200,000 is refused as no change.
    std::string const input =
        R"(purchase_create {"input":{"purchaseDate":"2026-03-15","supplierName":" Đông Á ","note":"","paymentStatus":"unpaid",)"
        R"("items":[{"productId":3,"quantity":4,"unitCost":59000}]}})" "\n"
        R"(purchase_create {"input":{"purchaseDate":"2026-02-30","supplierName":"","note":"","paymentStatus":"paid","items":[{"productId":3,"quantity":1,"unitCost":1}]}})" "\n"
        R"(purchase_get {"receiptId":1})" "\n"
        R"(purchase_history_list {"filter":{"fromDate":"2026-03-01","toDate":"2026-03-31","supplier":"Đông","paymentStatus":""}})" "\n"
        R"(debt_accounts_list {"filter":{"partyKind":"supplier","keyword":""}})" "\n"
        R"(debt_transaction_record {"input":{"partyKind":"supplier","accountId":1,"operation":"payment","amount":36000,"note":"trả một phần"}})" "\n"
        R"(debt_balance_adjust {"input":{"partyKind":"supplier","accountId":1,"newBalance":200000,"reason":"đối chiếu"}})" "\n"
        R"(debt_history_list {"filter":{"partyKind":"supplier","accountId":1}})" "\n"
        R"(debt_account_create {"input":{"partyKind":"customer","name":" Bình An ","phone":"0909","note":""}})" "\n"
        R"(debt_transaction_record {"input":{"partyKind":"customer","accountId":1,"operation":"payment","amount":1,"note":""}})" "\n";
    DriverRun run = run_velm_cmd(environment, input);
    // Three of the commands are refused, yet the run still ends with 0: a refusal is an answer on
    // the output, not a failure of the driver.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Shared by the create and the get, which must answer the same receipt. The supplier name
    // comes back trimmed.
    std::string const receipt = R"({"id":1,"code":"PN-000001","purchaseDate":"2026-03-15","supplierName":"Đông Á","note":"",)"
                                R"("total":236000,"paymentStatus":"unpaid","createdAt":"*","items":[{"id":1,"productId":3,)"
                                R"("productName":"Bánh quy bơ","productCode":"BQBD-1","unit":"Hộp","quantity":4,"unitCost":59000,"lineTotal":236000}]})";
    // One answer per command, in the order sent. The refused receipt of 30 February leaves nothing
    // in the history list. Debt history runs newest first, so the payment (id 2) precedes the
    // purchase (id 1). Customer and supplier accounts are numbered apart: the new customer is also
    // account 1, with balance 0, so a payment of 1 is too much.
    std::vector<std::string> const expected = {
        "ok " + receipt,
        R"(err {"code":"VALIDATION_ERROR","message":"Ngày nhập không hợp lệ."})",
        "ok " + receipt,
        R"(ok [{"id":1,"code":"PN-000001","purchaseDate":"2026-03-15","supplierName":"Đông Á","total":236000,"paymentStatus":"unpaid",)"
        R"("createdAt":"*","itemCount":1,"totalQuantity":4}])",
        R"(ok [{"id":1,"partyKind":"supplier","name":"Đông Á","phone":"","balance":236000,"note":"","lastTransactionAt":"*"}])",
        R"(ok {"id":2,"partyKind":"supplier","accountId":1,"transactionType":"payment","amount":36000,"balanceAfter":200000,)"
        R"("note":"trả một phần","referenceCode":"","createdAt":"*"})",
        R"(err {"code":"VALIDATION_ERROR","message":"Số dư mới phải khác số dư hiện tại."})",
        R"(ok [{"id":2,"partyKind":"supplier","accountId":1,"transactionType":"payment","amount":36000,"balanceAfter":200000,)"
        R"("note":"trả một phần","referenceCode":"","createdAt":"*"},{"id":1,"partyKind":"supplier","accountId":1,)"
        R"("transactionType":"purchase","amount":236000,"balanceAfter":236000,"note":"Chưa trả PN-000001","referenceCode":"PN-000001","createdAt":"*"}])",
        R"(ok {"id":1,"partyKind":"customer","name":"Bình An","phone":"0909","balance":0,"note":"","lastTransactionAt":"*"})",
        R"(err {"code":"VALIDATION_ERROR","message":"Số tiền không được vượt quá số dư hiện tại (0 đồng)."})",
    };
    EXPECT_EQ(masked_lines(run.out), expected);
}
