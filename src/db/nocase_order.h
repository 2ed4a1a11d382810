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
// `id`. Each row's sort key is made once: its folded name lies in one
// buffer beside the others, and its first eight bytes are held in the key
// as one number, so most comparisons never reach the names themselves.
template<typename Row, typename Rank>
std::vector<Row> sorted_by_nocase_name(std::vector<Row>&& rows, Rank rank_of)
{
    struct SortKey {
        uint64_t head;  // the first eight folded bytes, big-endian, zeros after the end
        char const* folded;
        uint32_t length;
        int rank;
        bool has_nul;
        int64_t id;
        uint32_t row;
    };
    size_t total = 0;
    for (Row const& row : rows)
        total += row.name.size();
    std::string folded(total, '\0');
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    char* at = folded.data();
    for (uint32_t i = 0; i < rows.size(); ++i) {
        std::string const& name = rows[i].name;
        size_t const n = name.size();
        std::memcpy(at, name.data(), n);
        bool has_nul = false;
        for (size_t k = 0; k < n; ++k) {
            unsigned char const c = static_cast<unsigned char>(at[k]);
            at[k] = static_cast<char>(c + (unsigned(c - 'A') < 26u ? 'a' - 'A' : 0));
            has_nul |= c == 0;
        }
        unsigned char first[8] = {};
        std::memcpy(first, at, std::min<size_t>(n, 8));
        uint64_t head = 0;
        for (unsigned char c : first)
            head = head << 8 | c;
        keys.push_back({head, at, uint32_t(n), rank_of(rows[i]), has_nul, rows[i].id, i});
        at += n;
    }
    // A merge sort: quicksort's pivots meet bad runs in such names and fall
    // back to heap sort.
    std::stable_sort(keys.begin(), keys.end(), [](SortKey const& a, SortKey const& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.has_nul || b.has_nul) {
            if (int order = compare_folded_nocase({a.folded, a.length}, {b.folded, b.length}, true))
                return order < 0;
            return a.id < b.id;
        }
        if (a.head != b.head)
            return a.head < b.head;
        // Equal heads: the first min(length, 8) bytes are the same, and a
        // name without NUL bytes shorter than eight ends where the other does.
        uint32_t const shorter = std::min(a.length, b.length);
        if (shorter > 8)
            if (int r = std::memcmp(a.folded + 8, b.folded + 8, shorter - 8))
                return r < 0;
        if (a.length != b.length)
            return a.length < b.length;
        return a.id < b.id;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (SortKey const& key : keys)
        sorted.push_back(std::move(rows[key.row]));
    return sorted;
}
