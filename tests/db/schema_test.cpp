/*
 * Checks the rules that the finished schema enforces by itself, whatever the program above it
 * does. SetUp() migrates a new file and adds a few linked rows, and the cases then try single
 * statements against it through attempt(), which undoes each one. The cascade test writes to the
 * file directly because it has to look at the result afterwards. Seeded products and units are
 * used throughout, so a change to the seed can break cases here.
 */
#include "db/connection.h"
#include "db/migrations.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Refused stands for any SQL error, a misspelled column included. A statement meant to be refused
// should therefore be valid in all but the one point its label names, or the case passes for the
// wrong reason.
enum class Outcome { Accepted, Refused };

class SchemaTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    std::filesystem::path file = folder.path() / "velm.sqlite3";
    void SetUp() override
    {
        // Has to come first: the rows below use the tables it creates and refer to the seeded
        // product 1. Parents are inserted before their children.
        must(migrate_database(file));
        // A sale, a customer, a supplier and a receipt for the cases to refer to.
        exec_sql(file, R"sql(
            INSERT INTO debtors(id, name, normalized_name, phone) VALUES (1, 'An', 'an', '0901');
            INSERT INTO sales_orders(id, code, subtotal, total, payment_method) VALUES (1, 'DH-000001', 4000, 4000, 'cash');
            INSERT INTO sales_order_items(id, sale_order_id, product_id, product_name, product_code, unit_name, quantity, unit_price, line_total)
                VALUES (1, 1, 1, 'Mì', 'MTHHG200-1', 'Gói', 1, 4000, 4000);
            INSERT INTO sales_payments(sale_order_id, method, amount) VALUES (1, 'cash', 4000);
            INSERT INTO supplier_accounts(id, name, normalized_name) VALUES (1, 'Bình', 'binh');
            INSERT INTO purchase_receipts(id, code, purchase_date, total, payment_status, supplier_account_id)
                VALUES (1, 'PN-000001', '2025-03-01', 100, 'unpaid', 1);
            INSERT INTO supplier_debt_transactions(supplier_account_id, purchase_receipt_id, transaction_type, amount, balance_after)
                VALUES (1, 1, 'purchase', 100, 100);
            INSERT INTO sale_drafts(id, label) VALUES ('d1', 'Đơn 1');
            INSERT INTO sale_draft_items(draft_id, product_id, quantity, unit_price) VALUES ('d1', 1, 1, 4000);
        )sql");
    }

    // Runs the statements in a transaction that is always rolled back.
    Outcome attempt(std::string const& sql)
    {
        // Each attempt gets a connection of its own, so nothing set or left open by one case
        // reaches the next.
        Connection conn = must(open_connection(file));
        must(exec_script(conn.get(), "BEGIN"));
        // The result is kept until after the rollback, which must run in both outcomes. A failed
        // constraint undoes its own statement but leaves the transaction open, so ROLLBACK still
        // has something to end. As COMMIT never runs, a constraint deferred until then would not
        // show here.
        auto result = exec_script(conn.get(), sql);
        must(exec_script(conn.get(), "ROLLBACK"));
        return result.is_error() ? Outcome::Refused : Outcome::Accepted;
    }
};

// The values in the cases must follow this column order. The last two, conversion_unit and
// conversion_factor, go together: both NULL, or both set.
constexpr char const* product = "INSERT INTO products(name, code, barcode, sale_price, stock, status, unit_name, conversion_unit, conversion_factor) VALUES ";

TEST_F(SchemaTest, ConstraintsGuardTheLastLine)
{
    using enum Outcome;
    struct Case { char const* label; std::string sql; Outcome expected; };
    Case const cases[] = {
        // Catalogue.
        {"two products without barcode", std::string(product) + "('A', 'A-1', NULL, 1, 0, 'active', 'Gói', NULL, NULL), ('B', 'B-1', NULL, 1, 0, 'active', 'Gói', NULL, NULL)", Accepted},
        {"existing barcode", std::string(product) + "('A', 'A-1', '8934567890123', 1, 0, 'active', 'Gói', NULL, NULL)", Refused},
        {"price 0", std::string(product) + "('A', 'A-1', NULL, 0, 0, 'active', 'Gói', NULL, NULL)", Refused},
        {"stock 1000000001", std::string(product) + "('A', 'A-1', NULL, 1, 1000000001, 'active', 'Gói', NULL, NULL)", Refused},
        {"status archived", std::string(product) + "('A', 'A-1', NULL, 1, 0, 'archived', 'Gói', NULL, NULL)", Refused},
        {"legacy unit without factor", std::string(product) + "('A', 'A-1', NULL, 1, 0, 'active', 'Gói', 'Thùng', NULL)", Refused},
        {"unknown unit", std::string(product) + "('A', 'A-1', NULL, 1, 0, 'active', 'Cân', NULL, NULL)", Refused},
        {"empty barcode", std::string(product) + "('A', 'A-1', '', 1, 0, 'active', 'Gói', NULL, NULL)", Refused},
        {"second cover", "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) VALUES "
                         "(1, 'a', 'a', 'image/png', 0, 1), (1, 'b', 'b', 'image/png', 1, 1)", Refused},
        {"many non-covers", "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) VALUES "
                            "(1, 'a', 'a', 'image/png', 0, 1), (1, 'b', 'b', 'image/png', 1, 0), (1, 'c', 'c', 'image/webp', 2, 0)", Accepted},
        {"gif picture", "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position) VALUES (1, 'a', 'a', 'image/gif', 0)", Refused},
        {"unit in use deleted", "DELETE FROM units WHERE name = 'Gói'", Refused},
        {"product with movements deleted", "DELETE FROM products WHERE id = 3", Refused},
        {"third conversion unit", "INSERT INTO product_conversion_units VALUES (3, 2, 'Thùng', 2, 10)", Refused},
        {"conversion factor 1000001", "INSERT INTO product_conversion_units VALUES (3, 0, 'Thùng', 1000001, 10)", Refused},
        {"same product twice in an open order", "INSERT INTO sale_draft_items(draft_id, product_id, quantity, unit_price) VALUES ('d1', 1, 1, 1)", Refused},
        {"returned more than sold", "UPDATE sales_order_items SET returned_quantity = 2 WHERE id = 1", Refused},
        {"second payment of an order", "INSERT INTO sales_payments(sale_order_id, method, amount) VALUES (1, 'cash', 1)", Refused},
        {"return movement", "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) "
                            "VALUES (1, 'return', 0, 1, 1, 'x')", Accepted},
        // Debts, purchases, expenses, history, settings.
        {"same customer name, other phone", "INSERT INTO debtors(name, normalized_name, phone) VALUES ('AN', 'an', '0902')", Accepted},
        {"same customer name and phone", "INSERT INTO debtors(name, normalized_name, phone) VALUES ('AN', 'an', '0901')", Refused},
        {"supplier names alike", "INSERT INTO supplier_accounts(name, normalized_name) VALUES ('BÌNH', 'binh')", Refused},
        {"balance above the cap", "UPDATE debtors SET balance = 1000000000000001", Refused},
        {"negative supplier balance", "UPDATE supplier_accounts SET balance = -1", Refused},
        {"ledger amount 0", "INSERT INTO debt_transactions(debtor_id, transaction_type, amount, balance_after) VALUES (1, 'payment', 0, 0)", Refused},
        {"negative balance after", "INSERT INTO debt_transactions(debtor_id, transaction_type, amount, balance_after) VALUES (1, 'manual_debt', 1, -1)", Refused},
        {"second entry for one receipt", "INSERT INTO supplier_debt_transactions(supplier_account_id, purchase_receipt_id, transaction_type, amount, balance_after) "
                                         "VALUES (1, 1, 'purchase', 1, 1)", Refused},
        {"entries without receipt", "INSERT INTO supplier_debt_transactions(supplier_account_id, transaction_type, amount, balance_after) "
                                    "VALUES (1, 'payment', 1, 99), (1, 'manual_debt', 1, 100)", Accepted},
        {"product twice on a receipt", "INSERT INTO purchase_receipt_items(purchase_receipt_id, product_id, product_name, product_code, unit_name, quantity, unit_cost, line_total) "
                                       "VALUES (1, 1, 'M', 'M', 'Gói', 1, 1, 1), (1, 1, 'M', 'M', 'Gói', 1, 1, 1)", Refused},
        {"purchase date of 9 characters", "INSERT INTO purchase_receipts(code, purchase_date, total, payment_status) VALUES ('PN-2', '2025-3-01', 1, 'paid')", Refused},
        {"expense category food", "INSERT INTO expenses(amount, category, description) VALUES (1, 'food', 'x')", Refused},
        {"expense without description", "INSERT INTO expenses(amount, category, description) VALUES (1, 'other', '')", Refused},
        {"backup before update", "INSERT INTO backup_history(file_name, location, status, operation) VALUES ('f', '/f', 'success', 'before_update')", Accepted},
        {"update history outcome success", "INSERT INTO software_update_history(source_version, target_version, status) VALUES ('0.1.4', '0.1.5', 'success')", Refused},
        {"second settings row", "INSERT INTO app_settings(id) VALUES (2)", Refused},
        {"paper size 57", "UPDATE app_settings SET paper_size = '57'", Refused},
    };
    for (auto const& [label, sql, expected] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(attempt(sql), expected);
    }
}

TEST_F(SchemaTest, CascadesFollowTheirParents)
{
    // products.unit_name holds the name itself, not an id, so a renamed unit must reach its
    // products. Two seeded products use this unit.
    exec_sql(file, "UPDATE units SET name = 'Gói nhỏ' WHERE name = 'Gói'");
    EXPECT_EQ(query_int(file, "SELECT COUNT(*) FROM products WHERE unit_name = 'Gói nhỏ'"), 2);
    // An open order owns its lines: deleting it takes them along, while a unit that products still
    // use can't be deleted.
    exec_sql(file, "DELETE FROM sale_drafts WHERE id = 'd1'");
    EXPECT_EQ(count_rows(file, "sale_draft_items"), 0);
}

TEST_F(SchemaTest, StampsHaveTheirTwoStyles)
{
    // UTC with "Z" on the catalogue, local time without zone on documents.
    EXPECT_EQ(query_int(file, "SELECT length(created_at) FROM products WHERE id = 1"), 24);
    // A stamp such as 2024-01-01T00:00:00.000Z has 24 characters, and 23 without the Z. Only the
    // length is compared, not the time or its zone.
    EXPECT_EQ(query_int(file, "SELECT length(created_at) FROM sales_orders WHERE id = 1"), 23);
    EXPECT_EQ(query_int(file, "SELECT length(created_at) FROM debtors WHERE id = 1"), 24);
    // Customers have the long form and suppliers the short one, so the style can't be guessed from
    // the kind of table. Code that compares stamps of the two has to allow for that.
    EXPECT_EQ(query_int(file, "SELECT length(created_at) FROM supplier_accounts WHERE id = 1"), 23);
}

}
