// Every write command in the table, with the update-preparation flag set,
// answers the guard's Conflict and changes nothing: no row, no file. A
// refused input is still refused by its validation first.
//
// A new write command: its table line, and one row in write_cases below
// (a valid argument object; a refused one where the command validates).
#include "app/dispatcher.h"

#include "products/catalogue_messages.h"
#include "support/db_helpers.h"
#include "support/ledger_checks.h"
#include "support/temp_folder.h"
#include "support/update_flag.h"
#include "today/backup_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace {

struct WriteCase {
    std::string_view command;
    std::string_view valid_args;
    std::string_view refused_args;  // empty: the command takes nothing to refuse
    // A folder (under the data folder) where the command keeps what it wrote
    // before it read the flag; empty for none.
    std::string_view may_keep_files_in;
};

// clang-format off
constexpr WriteCase write_cases[] = {
    {"unit_create", R"({"name":"Thùng"})", R"({"name":"  "})", ""},
    {"product_create",
     R"({"input":{"product":{"name":"Trà xanh","barcode":"","salePrice":8000,"latestCost":6000,"stock":10,"unit":"Chai","lowStock":2,"status":"active","conversionUnits":[]},"images":[{"originalName":"a.png","mimeType":"image/png","bytes":[137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82]}],"coverImageIndex":0}})",
     R"({"input":{"product":{"name":"","barcode":"","salePrice":8000,"latestCost":6000,"stock":10,"unit":"Chai","lowStock":2,"status":"active","conversionUnits":[]},"images":[],"coverImageIndex":0}})",
     ""},
    {"product_update",
     R"({"input":{"id":1,"product":{"name":"Tên mới","barcode":"","salePrice":9000,"latestCost":6000,"stock":3,"unit":"Chai","lowStock":2,"status":"active","conversionUnits":[]},"retainedImageIds":[],"newImages":[{"originalName":"a.png","mimeType":"image/png","bytes":[137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82]}],"coverImageIndex":0}})",
     R"({"input":{"id":1,"product":{"name":"Tên mới","barcode":"","salePrice":0,"latestCost":6000,"stock":3,"unit":"Chai","lowStock":2,"status":"active","conversionUnits":[]},"retainedImageIds":[],"newImages":[],"coverImageIndex":0}})",
     ""},
    {"product_adjust_stock", R"({"input":{"productId":1,"actualStock":7,"reason":"Kiểm kho"}})",
     R"({"input":{"productId":1,"actualStock":7,"reason":"ab"}})", ""},
    {"products_set_status", R"({"input":{"productIds":[1,2],"status":"inactive"}})",
     R"({"input":{"productIds":[1],"status":"paused"}})", ""},
    {"purchase_create",
     R"({"input":{"purchaseDate":"2026-03-15","supplierName":"Đông Á","note":"","paymentStatus":"unpaid","items":[{"productId":1,"quantity":5,"unitCost":3000}]}})",
     R"({"input":{"purchaseDate":"2026-02-30","supplierName":"","note":"","paymentStatus":"paid","items":[{"productId":1,"quantity":5,"unitCost":3000}]}})",
     ""},
    {"debt_account_create", R"({"input":{"partyKind":"customer","name":"Bình An","phone":"0909","note":""}})",
     R"({"input":{"partyKind":"customer","name":"  ","phone":"","note":""}})", ""},
    // Customer 1 exists once debt_account_create has run.
    {"debt_transaction_record", R"({"input":{"partyKind":"customer","accountId":1,"operation":"add_debt","amount":5000,"note":""}})",
     R"({"input":{"partyKind":"customer","accountId":1,"operation":"refund","amount":5000,"note":""}})", ""},
    {"debt_balance_adjust", R"({"input":{"partyKind":"customer","accountId":1,"newBalance":1000,"reason":"đối chiếu"}})",
     R"({"input":{"partyKind":"customer","accountId":1,"newBalance":-1,"reason":"đối chiếu"}})", ""},
    {"sale_draft_save",
     R"({"input":{"id":"3b241101-e2bb-4255-8caf-4136c566a962","label":"Đơn 01","customerName":"","customerPhone":"","note":"","paymentMethod":"cash","cashReceived":0,"items":[{"productId":1,"quantity":1,"unitPrice":4000}]}})",
     R"({"input":{"id":"3b241101-e2bb-4255-8caf-4136c566a962","label":"  ","customerName":"","customerPhone":"","note":"","paymentMethod":"cash","cashReceived":0,"items":[]}})",
     ""},
    {"sale_draft_delete", R"({"draftId":"3b241101-e2bb-4255-8caf-4136c566a962"})", R"({"draftId":"Đơn 01"})", ""},
    // On credit, for a product the lines above leave on sale: every write of a checkout.
    {"sale_checkout",
     R"({"input":{"customerName":"Chị Hoa","customerPhone":"","note":"","paymentMethod":"debt","cashReceived":0,"items":[{"productId":5,"quantity":2,"unitPrice":12000}]}})",
     R"({"input":{"customerName":"Chị Hoa","customerPhone":"","note":"","paymentMethod":"Debt","cashReceived":0,"items":[{"productId":5,"quantity":2,"unitPrice":12000}]}})",
     ""},
    // The order that the checkout above made; the guard comes before the lookup.
    {"sale_return", R"({"input":{"saleOrderId":1,"note":"Khách đổi ý","items":[{"saleOrderItemId":1,"quantity":1}]}})",
     R"({"input":{"saleOrderId":1,"note":"ab","items":[{"saleOrderItemId":1,"quantity":1}]}})", ""},
    // The verified copy stays in the backups folder; only its history row is refused.
    {"backup_create", "{}", "", "backups"},
    {"today_expense_create", R"({"input":{"amount":120000,"category":"utilities","description":"Tiền điện"}})",
     R"({"input":{"amount":0,"category":"utilities","description":"Tiền điện"}})", ""},
    // Restores the backup made at set-up; the guard is met through the safety
    // copy, which stays verified and unrecorded in the backups folder.
    {"backup_restore", R"({"input":{"backupId":1,"confirmation":"PHỤC HỒI"}})",
     R"({"input":{"backupId":1,"confirmation":"phục hồi"}})", "backups"},
    {"settings_store_update", R"({"input":{"storeName":"Tạp hóa Minh","storePhone":"","storeAddress":""}})",
     R"({"input":{"storeName":"  ","storePhone":"","storeAddress":""}})", ""},
    {"settings_printer_update", R"({"input":{"printerName":"","paperSize":"58"}})",
     R"({"input":{"printerName":"","paperSize":"57"}})", ""},
    {"settings_qr_update",
     R"({"input":{"bankName":"ACB","accountNumber":"1","accountHolder":"a","qrImageMimeType":"image/jpeg","qrImageBytes":[255,216,255],"removeImage":false}})",
     R"({"input":{"bankName":"ACB","accountNumber":"","accountHolder":"","qrImageMimeType":"","qrImageBytes":[],"removeImage":false}})", ""},
};
// clang-format on

// Commands that change nothing, so the guard does not apply to them.
constexpr std::string_view read_commands[] = {
    "backups_list", "units_list", "products_list", "product_image_read", "update_runtime_info", "today_dashboard", "report_summary",
    "purchase_products_list", "purchase_products_version", "purchase_history_list", "purchase_get", "debt_accounts_list", "debt_history_list",
    "settings_get",
    "sales_products_list", "sale_drafts_list", "sales_history_list", "sale_order_get",
    "update_preflight_download",
};

// The update bookkeeping: it sets, keeps and clears the flag by its own
// rules (tests/update/update_commands_test.cpp), so the guard is not its.
constexpr std::string_view bookkeeping_commands[] = {
    "update_prepare_install", "update_mark_installing", "update_mark_install_failed",
};

// Every row of every table, by table.
std::map<std::string, std::vector<std::string>> all_rows(Database const& db)
{
    std::map<std::string, std::vector<std::string>> rows;
    for (auto const& name : dump_rows(db.database_path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        std::string table = name.substr(1, name.size() - 2);  // a quoted literal
        rows[table] = dump_rows(db.database_path, "SELECT * FROM \"" + table + "\"");
    }
    return rows;
}

// Every file under the data folder with its size, but the database file
// and its side files (whose bytes any connection may touch).
std::map<std::string, uintmax_t> all_files(std::filesystem::path const& root, std::string_view except_folder)
{
    std::map<std::string, uintmax_t> files;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string relative = std::filesystem::relative(entry.path(), root).string();
        if (relative.starts_with("velm.sqlite3") || !entry.is_regular_file())
            continue;
        if (!except_folder.empty() && relative.starts_with(std::string(except_folder) + "/"))
            continue;
        files[relative] = entry.file_size();
    }
    return files;
}

class UpdateGuardMatrix : public ::testing::Test {
protected:
    TempDataFolder folder;
    AppState state;
    AppHandle app {folder.path(), "0.1.5"};

    void SetUp() override
    {
        ASSERT_TRUE(state.register_database(must(init_database(folder.path()))));
        must(create_backup(db(), BackupOperation::Backup, std::nullopt));  // the restore's backup, id 1
    }
    Database const& db() const { return *state.database(); }

    CommandReply call(std::string_view command, std::string_view args)
    {
        auto reply = dispatch_command(CommandCall {command, args}, state, app);
        if (!reply)
            return {false, "not in the table"};
        return *reply;
    }
};

}

TEST(UpdateGuardMatrixTable, EveryCommandIsAWriteCaseOrARead)
{
    std::vector<std::string_view> listed;
    for (auto const& row : write_cases)
        listed.push_back(row.command);
    listed.insert(listed.end(), std::begin(read_commands), std::end(read_commands));
    listed.insert(listed.end(), std::begin(bookkeeping_commands), std::end(bookkeeping_commands));
    std::vector<std::string_view> table = command_names();
    std::sort(listed.begin(), listed.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(listed, table) << "a command in the table needs a row here (a write case or a read)";
}

TEST_F(UpdateGuardMatrix, ValidInputsRunWithoutTheFlag)
{
    // Otherwise a Conflict below could hide an input that no longer decodes.
    for (auto const& row : write_cases) {
        SCOPED_TRACE(row.command);
        CommandReply reply = call(row.command, row.valid_args);
        EXPECT_TRUE(reply.ok) << reply.json;
    }
    expect_books_consistent(db());
}

TEST_F(UpdateGuardMatrix, EveryWriteAnswersTheGuardAndWritesNothing)
{
    set_update_preparing(db());
    std::string const guard = app_error_to_reply(conflict(db_messages::update_in_progress));
    for (auto const& row : write_cases) {
        SCOPED_TRACE(row.command);
        auto rows_before = all_rows(db());
        auto files_before = all_files(folder.path(), row.may_keep_files_in);
        CommandReply reply = call(row.command, row.valid_args);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.json, guard);
        EXPECT_EQ(all_rows(db()), rows_before);
        EXPECT_EQ(all_files(folder.path(), row.may_keep_files_in), files_before);
    }
}

TEST_F(UpdateGuardMatrix, ValidationComesBeforeTheGuard)
{
    set_update_preparing(db());
    for (auto const& row : write_cases) {
        if (row.refused_args.empty())
            continue;
        SCOPED_TRACE(row.command);
        auto rows_before = all_rows(db());
        CommandReply reply = call(row.command, row.refused_args);
        EXPECT_FALSE(reply.ok);
        EXPECT_TRUE(reply.json.starts_with(R"({"code":"VALIDATION_ERROR")")) << reply.json;
        EXPECT_EQ(all_rows(db()), rows_before);
    }
}

TEST_F(UpdateGuardMatrix, PictureChecksComeBeforeTheGuard)
{
    // The picture checks run again where the files are written, after the
    // guard; only the early ones answer a bad picture while the flag is set.
    set_update_preparing(db());
    std::string const refused = app_error_to_reply(validation(catalogue_messages::image_type_unsupported));
    struct Case { std::string_view command, args; };
    Case const cases[] = {
        {"product_create",
         R"({"input":{"product":{"name":"Trà","barcode":"","salePrice":8000,"latestCost":6000,"stock":1,"unit":"Chai","lowStock":0,"status":"active","conversionUnits":[]},"images":[{"originalName":"a.png","mimeType":"image/png","bytes":[1,2,3]}],"coverImageIndex":0}})"},
        {"product_update",
         R"({"input":{"id":1,"product":{"name":"Trà","barcode":"","salePrice":8000,"latestCost":6000,"stock":1,"unit":"Chai","lowStock":0,"status":"active","conversionUnits":[]},"retainedImageIds":[],"newImages":[{"originalName":"a.png","mimeType":"image/png","bytes":[1,2,3]}],"coverImageIndex":0}})"},
    };
    for (auto const& [command, args] : cases) {
        SCOPED_TRACE(command);
        CommandReply reply = call(command, args);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.json, refused);
    }
}
