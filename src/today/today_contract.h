// The records and inputs of the day's figures, expenses, reports and backups:
// plain values described by their field tables (contract/fields.h). A command
// builds a record and the reply step writes it once as JSON
// (contract/encode.h); an input (`input` or `filter`, named by its
// `argument_key`) is decoded from the page's JSON by shape only
// (contract/decode.h): every trim, limit, range and allowed word is the
// receiving command's to apply.
#pragma once

#include "contract/fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Records

struct RecentOrder {
    // The fields stand in the column order of today_selects::recent_orders, so a field moved or
    // added here needs the same change in that SELECT.
    int64_t id = 0;
    std::string code;
    std::string customer_name;
    // The order's own total with no returns taken off: an order of 100 with 30 returned shows 100
    // here but adds 70 to the dashboard's revenue.
    int64_t total = 0;
    std::string payment_method;
    std::string status;
    int64_t item_count = 0;  // before created_at, unlike SaleOrderSummary
    std::string created_at;

    static constexpr auto fields()
    {
        using T = RecentOrder;
        return field_table("RecentOrder", field<&T::id>("id"), field<&T::code>("code"),
                           field<&T::customer_name>("customerName"), field<&T::total>("total"),
                           field<&T::payment_method>("paymentMethod"), field<&T::status>("status"),
                           field<&T::item_count>("itemCount"), field<&T::created_at>("createdAt"));
    }
};

// One shape for both stock lists, which cannot share a product: stock 0 goes to the out-of-stock
// list, stock from 1 to low_stock to the low one. With stock 3, a low_stock of 5 raises the alert,
// while a low_stock of 0 turns it off.
struct StockAlertProduct {
    int64_t id = 0;
    std::string name;
    std::string code;
    int64_t stock = 0;
    int64_t low_stock = 0;
    // Filled from the column unit_name, which the SELECTs rename to unit to match this field.
    std::string unit;
    std::string emoji;

    static constexpr auto fields()
    {
        using T = StockAlertProduct;
        return field_table("StockAlertProduct", field<&T::id>("id"), field<&T::name>("name"), field<&T::code>("code"),
                           field<&T::stock>("stock"), field<&T::low_stock>("lowStock"), field<&T::unit>("unit"),
                           field<&T::emoji>("emoji"));
    }
};

struct Expense {
    int64_t id = 0;
    int64_t amount = 0;
    std::string category;
    std::string description;
    // The day's queries compare the first ten characters with a local "%Y-%m-%d" date, so a stamp
    // in another form would drop out of the lists and totals.
    std::string created_at;

    static constexpr auto fields()
    {
        using T = Expense;
        return field_table("Expense", field<&T::id>("id"), field<&T::amount>("amount"), field<&T::category>("category"),
                           field<&T::description>("description"), field<&T::created_at>("createdAt"));
    }
};

// What made a backup_history row, and the word it stores and the page reads
// (the table's CHECK admits only these four).
enum class BackupOperation : uint8_t { Backup, SafetyBackup, BeforeUpdate, Restore };

// The switch has no default, so a compiler's switch warning can point at an enumerator added
// without a word. A new word must also be admitted by the table's CHECK, and by
// today_selects::restorable_backup if such a copy may be restored.
constexpr std::string_view backup_operation_word(BackupOperation operation)
{
    switch (operation) {
    case BackupOperation::Backup: return "backup";
    case BackupOperation::SafetyBackup: return "safety_backup";
    case BackupOperation::BeforeUpdate: return "before_update";
    case BackupOperation::Restore: return "restore";
    }
    return "backup";  // not reached: the switch names every operation
}

// A row is a history entry, not proof of a usable file: failed attempts and restores are rows too,
// and restorable_backup passes over both.
struct BackupRecord {
    int64_t id = 0;
    std::string file_name;
    std::string location;
    std::string status;     // "success" or "failed"
    std::string operation;  // backup_operation_word of its BackupOperation
    std::string error_message;
    std::string created_at;

    static constexpr auto fields()
    {
        using T = BackupRecord;
        return field_table("BackupRecord", field<&T::id>("id"), field<&T::file_name>("fileName"),
                           field<&T::location>("location"), field<&T::status>("status"),
                           field<&T::operation>("operation"), field<&T::error_message>("errorMessage"),
                           field<&T::created_at>("createdAt"));
    }
};

struct TodayDashboard {
    // Read from the clock once and then bound to each of the day's queries, so a call that runs
    // across midnight still reports a single day.
    std::string today;
    // Returns are taken off order by order, with a floor of 0 for each: orders of 100 and 50 with
    // returns of 30 and 60 give 70 + 0 = 70, not 60.
    int64_t revenue = 0;
    // This and the next two split revenue by payment method; an order with a method other than
    // cash, transfer or debt would count in revenue alone.
    int64_t cash_received = 0;
    int64_t transfer_received = 0;
    int64_t debt_sales = 0;
    // The sum of the debtors' balances as they stand now, whatever day the debt was made;
    // debt_sales covers the day's orders only.
    int64_t customer_debt_total = 0;
    // Counts fully returned orders and orders without lines too, so it can exceed the length of
    // recent_orders, which leaves out the latter and stops at 8.
    int64_t order_count = 0;
    // Sums all of the day's expenses, while the list below holds the 20 newest; on a day with
    // more, adding up the list gives too little.
    int64_t expense_total = 0;
    std::vector<RecentOrder> recent_orders;
    std::vector<Expense> expenses;
    std::vector<StockAlertProduct> low_stock_products;
    std::vector<StockAlertProduct> out_of_stock_products;
    // None only while the history is empty; otherwise it may be a failed attempt or a restore, so
    // status and operation must be read before it is shown as a good backup.
    std::optional<BackupRecord> latest_backup;

    static constexpr auto fields()
    {
        using T = TodayDashboard;
        return field_table("TodayDashboard", field<&T::today>("today"), field<&T::revenue>("revenue"),
                           field<&T::cash_received>("cashReceived"), field<&T::transfer_received>("transferReceived"),
                           field<&T::debt_sales>("debtSales"), field<&T::customer_debt_total>("customerDebtTotal"),
                           field<&T::order_count>("orderCount"), field<&T::expense_total>("expenseTotal"),
                           field<&T::recent_orders>("recentOrders"), field<&T::expenses>("expenses"),
                           field<&T::low_stock_products>("lowStockProducts"),
                           field<&T::out_of_stock_products>("outOfStockProducts"),
                           field<&T::latest_backup>("latestBackup"));
    }
};

struct ReportDay {
    std::string date;
    int64_t revenue = 0;
    int64_t order_count = 0;
    int64_t cash_received = 0;
    int64_t transfer_received = 0;
    int64_t debt_sales = 0;
    std::optional<int64_t> estimated_profit;  // none exactly when cost_complete is false
    // The defaults alone do not meet the rule above: whoever fills a day must either store a
    // profit or set this to false.
    bool cost_complete = true;

    static constexpr auto fields()
    {
        using T = ReportDay;
        return field_table("ReportDay", field<&T::date>("date"), field<&T::revenue>("revenue"),
                           field<&T::order_count>("orderCount"), field<&T::cash_received>("cashReceived"),
                           field<&T::transfer_received>("transferReceived"), field<&T::debt_sales>("debtSales"),
                           field<&T::estimated_profit>("estimatedProfit"), field<&T::cost_complete>("costComplete"));
    }
};

// The period's totals are fields of their own and nothing here derives them from days, so the code
// that fills the record must keep the two in step.
struct ReportSummary {
    std::string from_date;
    std::string to_date;
    std::string updated_at;
    int64_t revenue = 0;
    int64_t order_count = 0;
    int64_t cash_received = 0;
    int64_t transfer_received = 0;
    int64_t debt_sales = 0;
    int64_t collected_total = 0;
    std::optional<int64_t> estimated_profit;
    bool cost_complete = true;
    std::vector<ReportDay> days;

    static constexpr auto fields()
    {
        using T = ReportSummary;
        return field_table("ReportSummary", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"),
                           field<&T::updated_at>("updatedAt"), field<&T::revenue>("revenue"),
                           field<&T::order_count>("orderCount"), field<&T::cash_received>("cashReceived"),
                           field<&T::transfer_received>("transferReceived"), field<&T::debt_sales>("debtSales"),
                           field<&T::collected_total>("collectedTotal"), field<&T::estimated_profit>("estimatedProfit"),
                           field<&T::cost_complete>("costComplete"), field<&T::days>("days"));
    }
};

// Inputs

struct CreateExpenseInput {
    static constexpr std::string_view argument_key = "input";
    // The default 0 is below the smallest accepted amount, 1, so an input left unfilled cannot
    // become an expense.
    int64_t amount = 0;
    std::string category;
    // The text as typed; the stored one is cleaned and cut first, so the returned Expense may
    // differ from it.
    std::string description;

    static constexpr auto fields()
    {
        using T = CreateExpenseInput;
        return field_table("CreateExpenseInput", field<&T::amount>("amount"), field<&T::category>("category"),
                           field<&T::description>("description"));
    }
};

struct ReportFilter {
    static constexpr std::string_view argument_key = "filter";
    // Any text fits here, even 2023-02-30, so the calendar check and the order of the two dates
    // remain to be made after decoding.
    std::string from_date;
    std::string to_date;

    static constexpr auto fields()
    {
        using T = ReportFilter;
        return field_table("ReportFilter", field<&T::from_date>("fromDate"), field<&T::to_date>("toDate"));
    }
};

struct RestoreBackupInput {
    static constexpr std::string_view argument_key = "input";
    // Names a history row, not a file, so the page passes no path; the file name comes from the
    // row.
    int64_t backup_id = 0;
    std::string confirmation;

    static constexpr auto fields()
    {
        using T = RestoreBackupInput;
        return field_table("RestoreBackupInput", field<&T::backup_id>("backupId"),
                           field<&T::confirmation>("confirmation"));
    }
};
