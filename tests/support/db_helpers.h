// Direct reads and writes of a test's database, around the code under test.
#pragma once

#include "db/database.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Each opens its own connection (foreign keys on) and fails the test on error.
void exec_sql(std::filesystem::path const& file, std::string_view sql);
void exec_sql(Database const& db, std::string_view sql);
int64_t query_int(std::filesystem::path const& file, std::string_view sql);
int64_t query_int(Database const& db, std::string_view sql);
std::string query_text(std::filesystem::path const& file, std::string_view sql);
int64_t count_rows(std::filesystem::path const& file, std::string_view table);
int64_t count_rows(Database const& db, std::string_view table);

// Every row of a query, each row's columns quoted as SQL literals and joined
// with "|": exact values and types, in the query's order.
std::vector<std::string> dump_rows(std::filesystem::path const& file, std::string_view sql);

// With foreign keys off, for writing rows that break a reference.
void exec_sql_unchecked(std::filesystem::path const& file, std::string_view sql);

// On a file that is not the live database (a backup), as another tool
// would: none of the program's PRAGMAs, so a copy in rollback-journal mode
// stays in it and gains no side files.
void exec_sql_as_another_tool(std::filesystem::path const& file, std::string_view sql);
int64_t query_int_as_another_tool(std::filesystem::path const& file, std::string_view sql);
