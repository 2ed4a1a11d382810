// A record read from a row walks its field table, so each SELECT it reads
// must name its columns as the table's keys, in order: a column left out,
// added, misnamed or swapped with one of the same type fails here, where a
// reply would show only a value in the wrong member.
#include "contract/record_rows.h"

#include "db/connection.h"
#include "db/database.h"
#include "debts/debt_book.h"
#include "products/product_record.h"
#include "purchases/purchase_contract.h"
#include "purchases/purchase_selects.h"
#include "sales/sales_contract.h"
#include "sales/sales_selects.h"
#include "settings/settings_row.h"
#include "support/temp_folder.h"
#include "today/today_contract.h"
#include "today/today_selects.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns a table key into the column name it must match: each capital A to Z becomes an underscore
// and its small letter, so "salePrice" gives "sale_price". Capitals are taken one at a time, so
// two in a row would give two underscores; digits and other characters pass unchanged.
std::string snake_case(std::string_view key)
{
    std::string out;
    for (char c : key) {
        if (c >= 'A' && c <= 'Z') {
            out += '_';
            out += char(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

// One statement under test: the label marks a failure in the trace, and the names are compared
// with those SQLite reports for the SQL.
struct Select {
    std::string label;
    std::string sql;
    std::vector<std::string> columns;  // the record's, then any the reader takes after them
};

template<Described T>
Select select_of(std::string label, std::string_view sql, std::vector<std::string> after = {})
{
    Select select {std::move(label), std::string(sql), {}};
    // The expected names come from the record's own table, so a field added there changes the
    // expectation without an edit here, and a SELECT that lacks it fails.
    for (auto key : record_column_keys<T>())
        select.columns.push_back(snake_case(key));
    // Extra names go last, so the statement must select them after the record's own columns; the
    // pictures' "is_cover" is such a one.
    select.columns.insert(select.columns.end(), after.begin(), after.end());
    return select;
}

// The members are built in this order and destroyed in reverse: the folder must exist before the
// database is made in it, and the connection goes before both. The real schema is needed because
// the SELECTs are compiled against it.
class RecordRows : public ::testing::Test {
protected:
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    Connection conn = must(open_connection(db.database_path));
};

}

TEST_F(RecordRows, EverySelectNamesItsRecordsColumnsInTheTablesOrder)
{
    std::vector<Select> selects = {
        select_of<SaleOrder>("sale order", sales_selects::order),
        select_of<SaleOrderItem>("sale order lines", sales_selects::order_items),
        select_of<SaleDraft>("open orders", sales_selects::drafts),
        select_of<SaleDraftItem>("open order lines", sales_selects::draft_items),
        select_of<SaleOrderSummary>("sales history", sales_selects::history),
        select_of<PurchaseReceipt>("receipt", purchase_selects::receipt),
        select_of<PurchaseReceiptItem>("receipt lines", purchase_selects::receipt_items),
        select_of<PurchaseReceiptSummary>("goods-in history", purchase_selects::history),
        select_of<RecentOrder>("today's orders", today_selects::recent_orders),
        select_of<StockAlertProduct>("out of stock", today_selects::out_of_stock),
        select_of<StockAlertProduct>("low stock", today_selects::low_stock),
        select_of<Expense>("today's expenses", today_selects::expenses_of_day),
        select_of<Expense>("expense by id", today_selects::expense_by_id),
        select_of<BackupRecord>("backup by id", today_selects::backup_by_id),
        select_of<BackupRecord>("restorable backup", today_selects::restorable_backup),
        select_of<BackupRecord>("latest backup", today_selects::latest_backup),
        select_of<BackupRecord>("newest backups", today_selects::newest_backups),
        select_of<Product>("product", product_selects::product_by_id),
        select_of<ProductConversionUnit>("conversion units", product_selects::conversion_units),
        select_of<ProductImage>("pictures", product_selects::images, {"is_cover"}),
        select_of<AppSettings>("settings", settings_select),
    };
    // The debt statements are built from a book, so both kinds are checked; each adds two entries,
    // which makes 25 with the 21 above.
    for (PartyKind kind : {PartyKind::Customer, PartyKind::Supplier}) {
        DebtBook const& book = debt_book(kind);
        std::string const name(book.kind_text);
        selects.push_back(select_of<DebtAccount>(name + " accounts", debt_account_selection(book)));
        selects.push_back(select_of<DebtTransaction>(name + " ledger", debt_transaction_selection(book)));
    }
    for (auto const& select : selects) {
        SCOPED_TRACE(select.label);
        // Preparing is enough: SQLite knows the column names once a statement is compiled, so
        // nothing is stepped, no parameter needs a value and the tables may be empty. A column the
        // schema lacks already fails here.
        Statement statement = must(Statement::prepare(conn.get(), select.sql));
        std::vector<std::string> named;
        for (int column = 0; column < statement.column_count(); ++column)
            named.emplace_back(statement.column_name(column));
        // Comparing whole lists catches a wrong count, name or order at once. A computed column
        // needs an AS alias equal to the expected name, or SQLite reports another one.
        EXPECT_EQ(named, select.columns) << select.sql;
    }
}

TEST_F(RecordRows, ReadsEachMemberByItsTypeAndStopsAtTheFirstBadColumn)
{
    // Literals take the place of a table row. They bear no matching names, so the read succeeds
    // only because it goes by position: 7 is the first key's value and the emoji the eleventh's.
    Statement product = must(Statement::prepare(conn.get(),
        "SELECT 7, 'Bánh', 'SP1', '', 1500, 900, 12, 'Hộp', 2, 'active', '🍪'"));
    ASSERT_TRUE(must(product.step()));
    Product read = must(record_from_row<Product>(product));
    EXPECT_EQ(read.id, 7);
    EXPECT_EQ(read.name, "Bánh");
    EXPECT_EQ(read.sale_price, 1500);
    EXPECT_EQ(read.latest_cost, 900);
    EXPECT_EQ(read.unit, "Hộp");
    EXPECT_EQ(read.status, "active");
    EXPECT_EQ(read.emoji, "🍪");  // after the lists and the cover, which no column holds
    EXPECT_TRUE(read.images.empty());

    // The blob X'0102' stands tenth among the eleven columns and must arrive as the two bytes 1
    // and 2, not as text.
    Statement settings = must(Statement::prepare(conn.get(), "SELECT 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'image/png', X'0102', 't'"));
    ASSERT_TRUE(must(settings.step()));
    EXPECT_EQ(must(record_from_row<AppSettings>(settings)).qr_image_bytes, (std::vector<uint8_t> {1, 2}));

    struct Case { char const* label; char const* sql; };
    // SaleDraftItem reads three integers. Each row spoils a different one: the first is NULL, the
    // second is a text, the third is not there, and none of them may pass as 0.
    Case const refused[] = {
        {"NULL for a number", "SELECT NULL, 2, 3"},
        {"a text for a number", "SELECT 1, 'x', 3"},
        {"a column short", "SELECT 1, 2"},
    };
    for (auto const& c : refused) {
        SCOPED_TRACE(c.label);
        Statement statement = must(Statement::prepare(conn.get(), c.sql));
        ASSERT_TRUE(must(statement.step()));
        auto item = record_from_row<SaleDraftItem>(statement);
        ASSERT_TRUE(item.is_error());
        EXPECT_EQ(item.error().kind, ErrorKind::Internal);
    }
    // The three members share one type, so only distinct values show a swap. The parentheses round
    // the vectors below keep the macro from splitting its arguments at the commas inside the
    // braces.
    Statement three = must(Statement::prepare(conn.get(), "SELECT 4, 5, 6"));
    ASSERT_TRUE(must(three.step()));
    SaleDraftItem item = must(record_from_row<SaleDraftItem>(three));
    EXPECT_EQ((std::vector<int64_t> {item.product_id, item.quantity, item.unit_price}), (std::vector<int64_t> {4, 5, 6}));
}
