/*
 * Turns the rows of sqlite_master into a sorted list of comparable objects and finds the first one
 * in such a list that has no exact counterpart in another. read_schema_objects passes each stored
 * definition through normalised_sql, a small tokenizer that writes equal definitions as equal
 * text, and then sorts. first_foreign_object depends on that order, since it looks objects up by
 * binary search on type and name before comparing them whole. What it returns can go to
 * schema_object_label for display. Nothing is kept between calls.
 */
#include "db/schema_objects.h"

#include "db/connection.h"
#include "lib/text.h"

#include <algorithm>
#include <tuple>

namespace {

// Spelled out because isspace follows the locale and is undefined for negative char values, which
// UTF-8 bytes can be.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Letters, digits, '_' and '$' and every byte of a non-ASCII character, as
// SQLite's tokenizer takes them into an identifier.
bool is_identifier_byte(char c)
{
    // char may be signed: the first byte of "đ", 0xC4, would then be -60 and fail the test for
    // 0x80 and above.
    auto const byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || byte >= 0x80;
}

// Folds ASCII only, as SQLite does when it compares identifiers: "Đ" and "đ" stay different names.
std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// From `start`, just past the opening quote, to the closing one; a doubled
// closing quote stands for itself (not inside brackets). Appends the content.
size_t read_quoted(std::string_view sql, size_t start, char close, bool doubles, std::string& content)
{
    size_t i = start;
    while (i < sql.size()) {
        // For 'it''s' the first inner quote is followed by another, so one quote is added and both
        // are skipped; the last quote has no partner and ends the text.
        if (sql[i] == close) {
            if (doubles && i + 1 < sql.size() && sql[i + 1] == close) {
                content += close;
                i += 2;
                continue;
            }
            // The index just past the closing quote, where the caller goes on reading.
            return i + 1;
        }
        content += sql[i++];
    }
    return i;  // unterminated: SQLite would not have stored it, but it still compares
}

bool is_statistics_table(std::string_view name)
{
    // Whole names are compared, not the prefix "sqlite_stat", so a table with a merely similar
    // name stays in the comparison.
    std::string const lower = ascii_lower(name);
    return lower == "sqlite_stat1" || lower == "sqlite_stat2" || lower == "sqlite_stat3" || lower == "sqlite_stat4";
}

// A tuple of references, so nothing is copied, but it must not outlive the object. Type and name
// are also the first two members of SchemaObject, so this order agrees with the one std::sort
// uses.
auto key_of(SchemaObject const& object) { return std::tie(object.type, object.name); }

}

// One pass over the text, one token per turn. CREATE TABLE "Units"(a INT) becomes: create table
// units ( a int ). Keywords and names are folded alike, since the tokenizer does not tell them
// apart.
std::string normalised_sql(std::string_view sql)
{
    std::string out;
    auto emit = [&](std::string_view token) {
        if (!out.empty())
            out += ' ';
        out += token;
    };
    size_t i = 0;
    while (i < sql.size()) {
        char const c = sql[i];
        // '\0' at the end of the text keeps the two-character tests below within range.
        char const next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        if (is_blank(c)) {
            ++i;
        } else if (c == '-' && next == '-') {
            size_t const end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (c == '/' && next == '*') {
            size_t const end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == '\'') {
            std::string literal;
            i = read_quoted(sql, i + 1, '\'', true, literal);
            std::string token = "'";
            // read_quoted has undone the doubling, so it is put back here; otherwise a quote
            // inside the literal would look like its end.
            for (char l : literal)
                token += l == '\'' ? std::string("''") : std::string(1, l);
            emit(token + "'");
        } else if (c == '"' || c == '`' || c == '[') {
            std::string identifier;
            // Brackets close with a different character and know no doubling; the other two close
            // with the character that opened them.
            i = read_quoted(sql, i + 1, c == '[' ? ']' : c, c != '[', identifier);
            emit(ascii_lower(identifier));
        } else if (is_identifier_byte(c)) {
            // Numbers come this way too: 1.5 turns into the three tokens 1 . 5, which does no harm
            // as both sides are split alike.
            size_t const start = i;
            while (i < sql.size() && is_identifier_byte(sql[i]))
                ++i;
            emit(ascii_lower(sql.substr(start, i - start)));
        } else {
            // Operators are split into single characters, so <= comes out as "< =" on both sides.
            emit(sql.substr(i, 1));
            ++i;
        }
    }
    return out;
}

Result<std::vector<SchemaObject>> read_schema_objects(sqlite3* conn)
{
    Statement statement = TRY(Statement::prepare(conn, "SELECT type, name, tbl_name, sql FROM sqlite_master"));
    std::vector<SchemaObject> objects;
    while (TRY(statement.step())) {
        // The sql column is NULL for the indexes SQLite makes itself for UNIQUE and PRIMARY KEY;
        // these are then compared by type, name and table alone.
        SchemaObject object {TRY(statement.text(0)), TRY(statement.text(1)), TRY(statement.text(2)),
            normalised_sql(TRY(statement.optional_text(3)).value_or(""))};
        // Only the table itself is passed over: an index or a trigger on it stays in the list.
        if (object.type == "table" && is_statistics_table(object.name))
            continue;
        objects.push_back(std::move(object));
    }
    // first_foreign_object needs this order in the built list, and in the found list for its
    // result to be the first by type and name.
    std::sort(objects.begin(), objects.end());
    return objects;
}

std::optional<SchemaObject> first_foreign_object(std::vector<SchemaObject> const& built, std::vector<SchemaObject> const& found)
{
    for (SchemaObject const& object : found) {
        // The search uses the key alone, so an object of the same name with another definition is
        // still found and then fails the full comparison. If the key is missing, the search stops
        // at the next larger one or at the end, and both count as foreign.
        auto const same = std::lower_bound(built.begin(), built.end(), object,
            [](SchemaObject const& a, SchemaObject const& b) { return key_of(a) < key_of(b); });
        if (same == built.end() || *same != object)
            return object;
    }
    return std::nullopt;
}

std::string schema_object_label(SchemaObject const& object)
{
    // Views and triggers keep SQLite's own word; only the two kinds below are translated.
    std::string_view kind = object.type;
    if (object.type == "table")
        kind = "bảng";
    else if (object.type == "index")
        kind = "chỉ mục";
    // A name is whatever the file says: shown without control characters and cut short.
    return std::string(kind) + " " + strip_control_chars(to_valid_utf8(object.name), 80);
}
