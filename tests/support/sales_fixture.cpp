/*
 * Opens a new database in a temporary folder for each test, builds checkout inputs that differ by
 * payment method, and reads stock and table rows back through SQL.
 */
#include "support/sales_fixture.h"

// `folder` is declared before `db`: its path exists when the database is made, and it is removed
// only after `db` is destroyed.
SalesTest::SalesTest() : db(must(init_database(folder.path()))) {}

CheckoutInput SalesTest::cash_sale(std::vector<SaleLineInput> items, int64_t cash_received)
{
    return {std::nullopt, "", "", "", "cash", cash_received, std::move(items)};
}

CheckoutInput SalesTest::transfer_sale(std::vector<SaleLineInput> items)
{
    return {std::nullopt, "", "", "", "transfer", 0, std::move(items)};
}

CheckoutInput SalesTest::debt_sale(std::vector<SaleLineInput> items, std::string customer, std::string phone)
{
    return {std::nullopt, std::move(customer), std::move(phone), "", "debt", 0, std::move(items)};
}

int64_t SalesTest::stock_of(int64_t product_id) const
{
    return query_int(db, "SELECT stock FROM products WHERE id = " + std::to_string(product_id));
}

// Rowid order makes two dumps comparable line by line, and the heading row keeps equal rows of
// different tables apart.
std::vector<std::string> SalesTest::sales_tables_dump() const
{
    std::vector<std::string> rows;
    for (char const* table : {"products", "inventory_movements", "sales_orders", "sales_order_items", "sales_payments",
             "sales_returns", "sales_return_items", "debtors", "debt_transactions", "sale_drafts", "sale_draft_items"}) {
        rows.push_back(std::string("-- ") + table);
        for (auto& row : dump_rows(db.database_path, std::string("SELECT * FROM ") + table + " ORDER BY rowid"))
            rows.push_back(std::move(row));
    }
    return rows;
}
