// Goods-in receipts against other writers: the conditional stock increment,
// the write lock held by another connection, and the answer of a committed
// receipt.
#include "db/connection.h"
#include "lib/test_seam.h"
#include "purchases/purchase_commands.h"
#include "purchases/purchase_messages.h"
#include "support/debts_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

CreatePurchaseInput unpaid_receipt()
{
    return {"2026-03-15", "Đông Á", "", "unpaid", {{1, 10, 3'000}, {2, 4, 8'000}}};
}

}

class PurchaseConcurrencyTest : public DebtsTest {
protected:
    // Every table a receipt writes, row by row.
    std::vector<std::string> written()
    {
        std::vector<std::string> rows;
        for (char const* sql : {"SELECT id, stock, latest_cost, updated_at FROM products", "SELECT * FROM inventory_movements",
                 "SELECT * FROM purchase_receipts", "SELECT * FROM purchase_receipt_items", "SELECT * FROM supplier_accounts",
                 "SELECT * FROM supplier_debt_transactions"})
            for (auto& row : dump_rows(db.database_path, sql))
                rows.push_back(row);
        return rows;
    }
};

TEST_F(PurchaseConcurrencyTest, StockChangedAfterItWasReadRefusesTheWholeReceipt)
{
    auto const before = written();
    {
        // The second line's product changes between the product pass and its
        // stock write; the first line was already written and must go too.
        test_seams::ScopedSeam seam("purchase_stock.read", [&] {
            must(exec_script(test_seams::seam_connection(), "UPDATE products SET stock = stock - 1 WHERE id = 2"));
        });
        auto result = purchase_create(db, unpaid_receipt());
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), conflict("Tồn kho Nước ngọt có ga lon vừa thay đổi. Vui lòng kiểm tra lại phiếu."));
    }
    EXPECT_EQ(written(), before);
}

TEST_F(PurchaseConcurrencyTest, ALockReleasedWithinTheBusyTimeoutIsWaitedFor)
{
    Connection other = must(open_connection(db.database_path));
    WriteTransaction held = must(WriteTransaction::begin_immediate(other.get()));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        must(held.commit());
    });
    auto result = purchase_create(db, unpaid_receipt());
    release.join();
    ASSERT_FALSE(result.is_error()) << result.error().message;
    EXPECT_EQ(result.value().code, "PN-000001");
}

TEST_F(PurchaseConcurrencyTest, ALockHeldPastTheBusyTimeoutMeansInternalAndNothingWritten)
{
    auto const before = written();
    Connection other = must(open_connection(db.database_path));
    WriteTransaction held = must(WriteTransaction::begin_immediate(other.get()));
    auto result = purchase_create(db, unpaid_receipt());  // waits 5 s
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    must(held.commit());
    EXPECT_EQ(written(), before);
}

TEST_F(PurchaseConcurrencyTest, ACommittedReceiptIsAnsweredWithoutTouchingTheFileAgain)
{
    // Just before COMMIT the file is moved away: reading the receipt back on
    // a fresh connection would now fail, so the answer was built before.
    auto const file = db.database_path;
    auto const moved = file.string() + ".moved";
    {
        test_seams::ScopedSeam seam("transaction.commit", [&] { std::filesystem::rename(file, moved); });
        PurchaseReceipt stored = must(purchase_create(db, unpaid_receipt()));
        EXPECT_EQ(stored.code, "PN-000001");
        EXPECT_EQ(stored.items.size(), 2u);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::rename(moved, file);
    EXPECT_EQ(count_rows(db, "purchase_receipt_items"), 2);
    EXPECT_EQ(query_int(db, "SELECT balance FROM supplier_accounts"), 62'000);
}
