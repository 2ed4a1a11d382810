// A fresh data folder with the first-run data for the sale commands' tests,
// and builders of their inputs. The seed products used here:
//   1 "Mì ăn liền gói 200g"  stock 120, unit "Gói", cost 3,200
//   2 "Nước ngọt có ga lon"  stock 6,   unit "Lon"
//   3 "Bánh quy bơ"          stock 0,   unit "Hộp"
//   4 "Dầu ăn chai 1 lít"    stopped,   stock 18
//   5 "Sữa tươi có đường"    stock 28,  unit "Hộp"
#pragma once

#include "db/database.h"
#include "sales/sales_contract.h"
#include "support/db_helpers.h"
#include "support/ledger_checks.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class SalesTest : public ::testing::Test {
protected:
    SalesTest();
    // Every test here writes: the books must hold after each.
    void TearDown() override { expect_books_consistent(db); }
    TempDataFolder folder;
    Database db;

    static SaleLineInput line(int64_t product_id, int64_t quantity, int64_t unit_price)
    {
        return {product_id, quantity, unit_price};
    }
    static CheckoutInput cash_sale(std::vector<SaleLineInput> items, int64_t cash_received);
    static CheckoutInput transfer_sale(std::vector<SaleLineInput> items);
    static CheckoutInput debt_sale(std::vector<SaleLineInput> items, std::string customer, std::string phone = "");

    int64_t stock_of(int64_t product_id) const;
    // The rows of every table a sale or return writes, for "nothing changed".
    std::vector<std::string> sales_tables_dump() const;
};
