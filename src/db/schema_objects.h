// The schema of a database file object by object, as sqlite_master holds it,
// and its comparison with the schema the program's own migrations build. A
// file from elsewhere (a backup dropped into the backups folder) is data: an
// object it brings (a trigger runs on every write, trusted_schema or not) or
// one of ours defined otherwise must never become part of the live file.
#pragma once

#include "lib/error.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

struct SchemaObject {
    std::string type;   // "table", "index", "view" or "trigger"
    std::string name;
    std::string table;  // tbl_name: the table an index or trigger belongs to
    std::string sql;    // normalised_sql of its definition; empty for SQLite's own indexes

    auto operator<=>(SchemaObject const&) const = default;
};

// Every object of the file but SQLite's planner statistics (sqlite_stat1 to
// sqlite_stat4, which hold figures, not code), sorted by type and name.
Result<std::vector<SchemaObject>> read_schema_objects(sqlite3* conn);

// A definition with its comments dropped, blanks between tokens made one
// space, identifiers unquoted and in lower case, literals as they are: the
// same definition written with other spacing, quoting or case compares equal.
std::string normalised_sql(std::string_view sql);

// The first found object, by type and name, that the built schema has not,
// or has on another table or with another definition. An object of the
// built schema that the file lacks is not one: it runs nothing, and a
// missing table is the migration's and the health check's to refuse.
std::optional<SchemaObject> first_foreign_object(std::vector<SchemaObject> const& built, std::vector<SchemaObject> const& found);

// The object as a refusal names it to the user: its kind in Vietnamese and
// its name ("trigger t_sale", "bảng notes").
std::string schema_object_label(SchemaObject const& object);
