// The commands of the Today page, the Reports page and the backup restore,
// one file each, as the dispatcher's table calls them.
#pragma once

#include "db/connection.h"
#include "db/database.h"
#include "lib/error.h"
#include "today/today_contract.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

Result<Expense> today_expense_create(Database const& db, CreateExpenseInput const& input);
Result<TodayDashboard> today_dashboard(Database const& db);
Result<ReportSummary> report_summary(Database const& db, ReportFilter const& filter);
Result<BackupRecord> backup_restore(Database const& db, RestoreBackupInput const& input);

// The day's 20 newest expenses (created_at, then id, descending) on the
// caller's connection; day is a local "%Y-%m-%d" date.
Result<std::vector<Expense>> list_today_expenses(Connection const& conn, std::string_view day);

// A backup file by its stored name, resolved inside the backups folder: its
// canonical parent must be the canonical folder (the restore's and the
// reveal's one check); the restore's messages otherwise.
Result<std::filesystem::path> locate_backup_file(Database const& db, std::string const& file_name);

// An exact "%Y-%m-%d" calendar date from the year 1900 on.
bool is_valid_date(std::string_view text);
