// The record writers: each record's whole text, so a member out of order, a
// misspelt key or a member left out shows up as a differing string.
#include "contract/encode.h"
#include "contract/reply.h"
#include "debts/debt_contract.h"
#include "products/catalogue_contract.h"
#include "purchases/purchase_contract.h"
#include "sales/sales_contract.h"
#include "settings/settings_contract.h"
#include "today/today_contract.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Encodes one record and unwraps its text. EXPECT_FALSE doesn't return from the function, so the
// error is tested again before release_value. A failed encoding gives an empty string, which then
// fails the caller's comparison while the remaining checks still run.
template<typename T>
std::string json_of(T const& record)
{
    auto encoded = value_to_json(record);
    EXPECT_FALSE(encoded.is_error());
    return encoded.is_error() ? std::string() : encoded.release_value();
}

}

TEST(EncodeRecords, CatalogueAndSalesRecordsInTheirMemberOrder)
{
    Product product {1, "Trà", "SP-000001", "", 12000, 0, -3, "hộp", 0, "active", {{"thùng", 24, 270000}}, {{5, "image/png"}, {6, "image/jpeg"}}, 1, "📦"};
    EXPECT_EQ(json_of(product),
              R"({"id":1,"name":"Trà","code":"SP-000001","barcode":"","salePrice":12000,"latestCost":0,"stock":-3,"unit":"hộp","lowStock":0,)"
              R"("status":"active","conversionUnits":[{"unit":"thùng","factor":24,"salePrice":270000}],)"
              R"("images":[{"id":5,"mimeType":"image/png"},{"id":6,"mimeType":"image/jpeg"}],"coverImage":1,"emoji":"📦"})");
    // A default record still writes each key. Empty text becomes "", an empty list [] and a zero
    // 0; nothing is dropped or turned into null.
    EXPECT_EQ(json_of(Product {}),
              R"({"id":0,"name":"","code":"","barcode":"","salePrice":0,"latestCost":0,"stock":0,"unit":"","lowStock":0,"status":"",)"
              R"("conversionUnits":[],"images":[],"coverImage":0,"emoji":""})");
    // Bytes are written as an array of decimal numbers, not as text. 0 and 255 are the ends of the
    // range: a byte read as signed would come out as -1 instead of 255.
    EXPECT_EQ(json_of(ProductImageData {"image/webp", {0, 9, 10, 255}}), R"({"mimeType":"image/webp","bytes":[0,9,10,255]})");
    EXPECT_EQ(json_of(ProductImageData {"", {}}), R"({"mimeType":"","bytes":[]})");

    // An empty optional keeps its key and writes null. The same record with 9 follows, where the
    // value is a bare number.
    EXPECT_EQ(json_of(SaleProduct {2, "n", "c", "b", 3, 4, "u", "e", std::nullopt}),
              R"({"id":2,"name":"n","code":"c","barcode":"b","salePrice":3,"stock":4,"unit":"u","emoji":"e","coverImageId":null})");
    EXPECT_EQ(json_of(SaleProduct {2, "n", "c", "b", 3, 4, "u", "e", 9}),
              R"({"id":2,"name":"n","code":"c","barcode":"b","salePrice":3,"stock":4,"unit":"u","emoji":"e","coverImageId":9})");
    EXPECT_EQ(json_of(SaleDraft {"id", "l", "cn", "cp", "no", "cash", 5, {{1, 2, 3}}}),
              R"({"id":"id","label":"l","customerName":"cn","customerPhone":"cp","note":"no","paymentMethod":"cash","cashReceived":5,)"
              R"("items":[{"productId":1,"quantity":2,"unitPrice":3}]})");
    // In the nested item 7 is its own id and 8 the product's, so exchanging the two would change
    // the text.
    EXPECT_EQ(json_of(SaleOrder {1, "DH-000001", "cn", "cp", "no", 10, "cash", 20, 10, "completed", "t", {{7, 8, "pn", "pc", "u", 1, 10, 10, 0}}}),
              R"({"id":1,"code":"DH-000001","customerName":"cn","customerPhone":"cp","note":"no","total":10,"paymentMethod":"cash",)"
              R"("cashReceived":20,"changeDue":10,"status":"completed","createdAt":"t","items":[{"id":7,"productId":8,"productName":"pn",)"
              R"("productCode":"pc","unit":"u","quantity":1,"unitPrice":10,"lineTotal":10,"returnedQuantity":0}]})");
    // The summary has itemCount where the full order has its items list, and it leaves out the
    // phone, note, cash and change.
    EXPECT_EQ(json_of(SaleOrderSummary {1, "c", "cn", 10, "debt", "returned", "t", 3}),
              R"({"id":1,"code":"c","customerName":"cn","total":10,"paymentMethod":"debt","status":"returned","createdAt":"t","itemCount":3})");
}

TEST(EncodeRecords, PurchaseAndDebtRecordsInTheirMemberOrder)
{
    // Close to SaleProduct but not the same: latestCost stands in place of salePrice, and status
    // comes between unit and emoji.
    EXPECT_EQ(json_of(PurchaseProduct {1, "n", "c", "b", 5, 6, "u", "inactive", "e", std::nullopt}),
              R"({"id":1,"name":"n","code":"c","barcode":"b","latestCost":5,"stock":6,"unit":"u","status":"inactive","emoji":"e","coverImageId":null})");
    EXPECT_EQ(json_of(PurchaseReceipt {1, "PN-000001", "2026-01-02", "s", "no", 30, "unpaid", "t", {{2, 3, "pn", "pc", "u", 3, 10, 30}}}),
              R"({"id":1,"code":"PN-000001","purchaseDate":"2026-01-02","supplierName":"s","note":"no","total":30,"paymentStatus":"unpaid",)"
              R"("createdAt":"t","items":[{"id":2,"productId":3,"productName":"pn","productCode":"pc","unit":"u","quantity":3,"unitCost":10,"lineTotal":30}]})");
    // itemCount 2 and totalQuantity 7 differ so that one written under the other's key is noticed.
    EXPECT_EQ(json_of(PurchaseReceiptSummary {1, "c", "d", "s", 30, "paid", "t", 2, 7}),
              R"({"id":1,"code":"c","purchaseDate":"d","supplierName":"s","total":30,"paymentStatus":"paid","createdAt":"t","itemCount":2,"totalQuantity":7})");
    EXPECT_EQ(json_of(DebtAccount {1, "customer", "n", "p", 5, "no", "2026-01-02T03:04:05.000Z"}),
              R"({"id":1,"partyKind":"customer","name":"n","phone":"p","balance":5,"note":"no","lastTransactionAt":"2026-01-02T03:04:05.000Z"})");
    // A balanceAfter of 0 is written as a number like any other balance.
    EXPECT_EQ(json_of(DebtTransaction {1, "supplier", 2, "payment", 5, 0, "no", "PN-000001", "t"}),
              R"({"id":1,"partyKind":"supplier","accountId":2,"transactionType":"payment","amount":5,"balanceAfter":0,"note":"no",)"
              R"("referenceCode":"PN-000001","createdAt":"t"})");
}

TEST(EncodeRecords, DashboardReportBackupAndSettingsInTheirMemberOrder)
{
    // Kept in a variable with its expected text because the dashboard below nests the same record
    // and must produce the same characters.
    BackupRecord backup {3, "f.sqlite3", "/b/f.sqlite3", "success", "backup", "", "t"};
    std::string backup_json =
        R"({"id":3,"fileName":"f.sqlite3","location":"/b/f.sqlite3","status":"success","operation":"backup","errorMessage":"","createdAt":"t"})";
    EXPECT_EQ(json_of(backup), backup_json);

    // The seven figures run from 1 to 7, so a value under the wrong key is visible: 5 belongs to
    // customerDebtTotal, 6 to orderCount and 7 to expenseTotal. The last list and the backup start
    // out empty.
    TodayDashboard dashboard {"2026-01-02", 1, 2, 3, 4, 5, 6, 7,
                              {{1, "c", "cn", 10, "cash", "completed", 2, "t"}},
                              {{1, 50, "rent", "d", "t"}},
                              {{1, "n", "c", 2, 5, "u", "e"}},
                              {},
                              std::nullopt};
    // In recentOrders itemCount comes before createdAt, the reverse of SaleOrderSummary, so the
    // two member orders can't be swapped for each other.
    EXPECT_EQ(json_of(dashboard),
              R"({"today":"2026-01-02","revenue":1,"cashReceived":2,"transferReceived":3,"debtSales":4,"customerDebtTotal":5,"orderCount":6,)"
              R"("expenseTotal":7,"recentOrders":[{"id":1,"code":"c","customerName":"cn","total":10,"paymentMethod":"cash","status":"completed",)"
              R"("itemCount":2,"createdAt":"t"}],"expenses":[{"id":1,"amount":50,"category":"rent","description":"d","createdAt":"t"}],)"
              R"("lowStockProducts":[{"id":1,"name":"n","code":"c","stock":2,"lowStock":5,"unit":"u","emoji":"e"}],"outOfStockProducts":[],)"
              R"("latestBackup":null})");
    dashboard.latest_backup = backup;
    std::string with_backup = json_of(dashboard);
    // latestBackup is the last member, so the text from its key onwards must be the backup's own
    // JSON plus the dashboard's closing brace. If the key were missing, find would return npos and
    // substr would throw.
    EXPECT_EQ(with_backup.substr(with_backup.find("\"latestBackup\"")), "\"latestBackup\":" + backup_json + "}");

    // The report and its one day take opposite cases: a profit of -5 with costComplete true, and
    // an absent profit, written as null, with costComplete false. A day has no collectedTotal.
    ReportSummary report {"a", "b", "u", 100, 2, 30, 40, 30, 70, -5, true, {{"a", 100, 2, 30, 40, 30, std::nullopt, false}}};
    EXPECT_EQ(json_of(report),
              R"({"fromDate":"a","toDate":"b","updatedAt":"u","revenue":100,"orderCount":2,"cashReceived":30,"transferReceived":40,"debtSales":30,)"
              R"("collectedTotal":70,"estimatedProfit":-5,"costComplete":true,"days":[{"date":"a","revenue":100,"orderCount":2,"cashReceived":30,)"
              R"("transferReceived":40,"debtSales":30,"estimatedProfit":null,"costComplete":false}]})");

    // The address holds a real line break. In the raw string below, \n is two characters, a
    // backslash and an n, which is the escaped form expected.
    AppSettings settings {"s", "p", "a\nb", "pr", "80", "bn", "an", "ah", "", {}, "t"};
    EXPECT_EQ(json_of(settings),
              R"({"storeName":"s","storePhone":"p","storeAddress":"a\nb","printerName":"pr","paperSize":"80","bankName":"bn","accountNumber":"an",)"
              R"("accountHolder":"ah","qrImageMimeType":"","qrImageBytes":[],"updatedAt":"t"})");
    EXPECT_EQ(json_of(Expense {1, 2, "other", "d", "t"}), R"({"id":1,"amount":2,"category":"other","description":"d","createdAt":"t"})");
}

TEST(EncodeText, EscapesQuotesBackslashesAndControlCharactersOnly)
{
    DebtAccount account;
    account.note = std::string("\"\\\t\n\r\b\f\x01\x1f\x7f", 10) + "Nợ cũ 📦\u2028/";
    std::string json = json_of(account);
    // DEL sits in an ordinary literal because a raw string would take \x7f as four characters. The
    // search includes the quote that closes the note, so extra text after the slash would fail it.
    EXPECT_NE(json.find(R"("note":"\"\\\t\n\r\b\f\u0001\u001f)" "\x7f" "Nợ cũ 📦\u2028/\""), std::string::npos) << json;
    // The length of 3 keeps the NUL inside the note; without it the string would end after the a.
    account.note = std::string("a\0b", 3);
    EXPECT_NE(json_of(account).find(R"("note":"a\u0000b")"), std::string::npos);
}

TEST(EncodeText, NumbersIgnoreTheProcessLocale)
{
    // A locale with another decimal and grouping mark must not leak into numbers.
    char const* previous = std::setlocale(LC_ALL, nullptr);
    // Copied before the switch, since a later setlocale call may overwrite the text the returned
    // pointer leads to.
    std::string saved = previous ? previous : "C";
    // A failed setlocale returns null and leaves the locale alone, so the second name is tried
    // only when the first isn't installed.
    bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "vi_VN.UTF-8");
    // 1234567 is long enough to be grouped, as 1.234.567 in German. The amount is the lowest
    // 64-bit value, written as a subtraction because 9223372036854775808 doesn't fit a signed
    // literal.
    EXPECT_EQ(json_of(Expense {1234567, -9223372036854775807 - 1, "", "", ""}),
              R"({"id":1234567,"amount":-9223372036854775808,"category":"","description":"","createdAt":""})");
    // The locale belongs to the whole process, so it is put back before other tests run.
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched)
        GTEST_LOG_(INFO) << "no other locale installed; checked in the C locale";
}

TEST(ReplyStep, ListsRecordsTextsNullAndErrors)
{
    EXPECT_EQ(reply_with(Result<std::vector<BackupRecord>>(std::vector<BackupRecord> {})).json, "[]");
    auto two = reply_with(Result<std::vector<std::string>>(std::vector<std::string> {"Hộp", "Chai"}));
    EXPECT_TRUE(two.ok);
    EXPECT_EQ(two.json, R"(["Hộp","Chai"])");
    // A single text is also JSON, so its quotes are part of the reply.
    EXPECT_EQ(reply_with(Result<std::string>(std::string("Hộp"))).json, R"("Hộp")");
    // A success without a value still has a body, null, and ok stays true.
    auto nothing = reply_with(Result<void>());
    EXPECT_TRUE(nothing.ok);
    EXPECT_EQ(nothing.json, "null");

    auto failed = reply_with(Result<BackupRecord>(validation("Sai \"dữ liệu\"")));
    EXPECT_FALSE(failed.ok);
    // Compared with app_error_to_reply on an equal error, so this fixes which function shapes the
    // reply and not the wording.
    EXPECT_EQ(failed.json, app_error_to_reply(validation("Sai \"dữ liệu\"")));

    BackupRecord broken;
    // The byte 0xff can't occur in UTF-8, so encoding fails although the Result itself holds a
    // value. The reply must then turn into an error.
    broken.file_name = "\xff";
    auto refused = reply_with(Result<BackupRecord>(broken));
    EXPECT_FALSE(refused.ok);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. The opening quote shows that the message is itself a JSON string.
    EXPECT_EQ(refused.json.rfind("\"JSON error: ", 0), 0u) << refused.json;
}
