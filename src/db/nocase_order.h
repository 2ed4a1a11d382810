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

// The order "ORDER BY <rank>, name COLLATE NOCASE, id" of rows added one by
// one as they are read, where the rank is a small number, the lower first.
// Each row's sort key is made once: its folded name lies in one buffer
// beside the others, and its first eight bytes are held in the key as one
// number, so most comparisons never reach the names themselves. Only the
// keys move in the sort; the rows stay where they were written.
class NocaseOrder {
public:
    void reserve(size_t rows, size_t name_bytes)
    {
        m_keys.reserve(rows);
        m_folded.reserve(name_bytes);
    }

    // The next row, numbered from 0 in the order added.
    void add(int rank, std::string_view name, int64_t id)
    {
        size_t const n = name.size();
        size_t const at = m_folded.size();
        m_folded.append(name);
        char* const folded = m_folded.data() + at;
        // Eight bytes at a time: 'A'..'Z' gain 0x20; a NUL byte is noted.
        constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        uint64_t nul = 0;
        size_t k = 0;
        for (; k + 8 <= n; k += 8) {
            uint64_t word;
            std::memcpy(&word, folded + k, 8);
            uint64_t const low7 = word & ~highs;
            uint64_t const capital = ((low7 + (0x80 - 'A') * ones) ^ (low7 + (0x80 - 'Z' - 1) * ones)) & ~word & highs;
            nul |= (word - ones) & ~word & highs;
            word |= capital >> 2;
            std::memcpy(folded + k, &word, 8);
        }
        for (; k < n; ++k) {
            unsigned char const c = static_cast<unsigned char>(folded[k]);
            folded[k] = static_cast<char>(c + (unsigned(c - 'A') < 26u ? 'a' - 'A' : 0));
            nul |= c == 0;
        }
        unsigned char first[8] = {};
        std::memcpy(first, folded, std::min<size_t>(n, 8));
        uint64_t head = 0;
        for (unsigned char c : first)
            head = head << 8 | c;
        m_keys.push_back({head, id, uint32_t(at), uint32_t(n), uint32_t(m_keys.size()), int16_t(rank), nul != 0});
    }

    size_t size() const { return m_keys.size(); }

    // The numbers of the rows in their order.
    std::vector<uint32_t> sorted()
    {
        char const* const folded = m_folded.data();
        // A merge sort: quicksort's pivots meet bad runs in such names and
        // fall back to heap sort.
        std::stable_sort(m_keys.begin(), m_keys.end(), [folded](SortKey const& a, SortKey const& b) {
            if (a.rank != b.rank)
                return a.rank < b.rank;
            std::string_view const name_a(folded + a.folded, a.length), name_b(folded + b.folded, b.length);
            if (a.has_nul || b.has_nul) {
                if (int order = compare_folded_nocase(name_a, name_b, true))
                    return order < 0;
                return a.id < b.id;
            }
            if (a.head != b.head)
                return a.head < b.head;
            // Equal heads: the first min(length, 8) bytes are the same, and a
            // name without NUL bytes shorter than eight ends where the other does.
            uint32_t const shorter = std::min(a.length, b.length);
            if (shorter > 8)
                if (int r = std::memcmp(name_a.data() + 8, name_b.data() + 8, shorter - 8))
                    return r < 0;
            if (a.length != b.length)
                return a.length < b.length;
            return a.id < b.id;
        });
        std::vector<uint32_t> rows;
        rows.reserve(m_keys.size());
        for (SortKey const& key : m_keys)
            rows.push_back(key.row);
        return rows;
    }

private:
    struct SortKey {
        uint64_t head;  // the first eight folded bytes, big-endian, zeros after the end
        int64_t id;
        uint32_t folded;  // where the folded name starts in m_folded
        uint32_t length;
        uint32_t row;
        int16_t rank;
        bool has_nul;
    };

    std::string m_folded;
    std::vector<SortKey> m_keys;
};
