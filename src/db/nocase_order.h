// The order of SQLite's NOCASE collation, made in the program: a list that
// sorts tens of thousands of rows by name does it several times faster here
// than through SQLite's sorter, and gives the same order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// NOCASE on two texts whose 26 ASCII capitals are already folded: byte by
// byte (unsigned) up to the shorter length, where a NUL byte in both ends
// the comparison as SQLite's does; then the shorter first. `may_hold_nul`:
// either text holds a NUL byte (rare; the fast path compares with memcmp).
inline int compare_folded_nocase(std::string_view a, std::string_view b, bool may_hold_nul)
{
    size_t const n = std::min(a.size(), b.size());
    if (!may_hold_nul) {
        if (int r = std::memcmp(a.data(), b.data(), n))
            return r;
    } else {
        for (size_t i = 0; i < n; ++i) {
            auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x != y)
                return x - y;
            if (x == 0)
                break;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The rows in the order "ORDER BY <rank>, name COLLATE NOCASE, id", where
// `rank_of(row)` is a small number, the lower first. Rows have `name` and
// `id`. The folded names lie side by side in one buffer, so the sort
// compares bytes next to each other instead of chasing each row's string.
template<typename Row, typename Rank>
std::vector<Row> sorted_by_nocase_name(std::vector<Row>&& rows, Rank rank_of)
{
    struct SortKey {
        int rank;
        bool has_nul;
        uint32_t offset;
        uint32_t length;
        int64_t id;
        uint32_t row;
    };
    std::string folded;
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i) {
        std::string const& name = rows[i].name;
        size_t const start = folded.size();
        keys.push_back({rank_of(rows[i]), name.find('\0') != std::string::npos, uint32_t(start), uint32_t(name.size()), rows[i].id, i});
        folded += name;
        for (size_t at = start; at < folded.size(); ++at)
            if (folded[at] >= 'A' && folded[at] <= 'Z')
                folded[at] = static_cast<char>(folded[at] + ('a' - 'A'));
    }
    std::string_view const all(folded);
    std::sort(keys.begin(), keys.end(), [all](SortKey const& a, SortKey const& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (int order = compare_folded_nocase(all.substr(a.offset, a.length), all.substr(b.offset, b.length), a.has_nul || b.has_nul))
            return order < 0;
        return a.id < b.id;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (SortKey const& key : keys)
        sorted.push_back(std::move(rows[key.row]));
    return sorted;
}
