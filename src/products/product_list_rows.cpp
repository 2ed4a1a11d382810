/*
 * Collects list rows in id order, finds each row's cover and writes the JSON array in display
 * order. The vectors run in parallel: row n has its id, cover and object end at index n, so each
 * begin_row needs one end_row after its object is written. Call attach_covers after the last row
 * and before sorted_list, which otherwise writes null covers.
 */
#include "products/product_list_rows.h"

#include <charconv>
#include <string>

ProductListRows::ProductListRows(size_t expected_rows)
{
    m_object_ends.reserve(expected_rows);
    m_ids.reserve(expected_rows);
    m_covers.reserve(expected_rows);
    m_order.reserve(expected_rows, expected_rows * 40);
    m_objects.reserve_more(expected_rows * 160);
}

void ProductListRows::begin_row(int rank, std::string_view name, int64_t id)
{
    m_order.add(rank, name, id);
    m_ids.push_back(id);
    m_covers.emplace_back();
}

Result<void> ProductListRows::attach_covers(Connection const& conn)
{
    char const* const passes[] = {
        "SELECT product_id, id FROM product_images ORDER BY product_id, position, id",  // first wins
        "SELECT product_id, id FROM product_images WHERE is_cover = 1 ORDER BY product_id",  // overrides
    };
    for (char const* sql : passes) {
        bool const marked = sql == passes[1];
        Statement query = TRY(Statement::prepare(conn.get(), sql));
        RowReader column(query);
        size_t at = 0;
        while (TRY(query.step())) {
            int64_t const product_id = column.integer(0);
            TRY(column.end_row());
            // Ids on both sides ascend, so at only moves forward. It stays put after a match, as
            // the next picture may belong to the same product.
            while (at < m_ids.size() && m_ids[at] < product_id)
                ++at;
            if (at == m_ids.size())
                break;
            // With pictures 20 and 21 in position order and 21 marked, the first pass stores 20
            // and the second replaces it with 21.
            if (m_ids[at] == product_id && (marked || !m_covers[at])) {
                m_covers[at] = column.integer(1);
                TRY(column.end_row());
            }
        }
    }
    return {};
}

JsonText ProductListRows::sorted_list()
{
    std::vector<uint32_t> const order = m_order.sorted();
    std::string out;
    out.reserve(m_objects.size() + order.size() * 24 + 2);
    out += '[';
    char cover[24];
    for (uint32_t row : order) {
        // An object starts where the previous one ended: with ends 150 and 310, row 1 is bytes 150
        // to 309.
        out.append(m_objects.view(row ? m_object_ends[row - 1] : 0, m_object_ends[row]));
        if (m_covers[row]) {
            // An int64_t needs at most 20 characters with its sign, so the two added below still
            // fit in 24.
            char* end = std::to_chars(cover, cover + 20, *m_covers[row]).ptr;
            *end++ = '}';
            *end++ = ',';
            out.append(cover, size_t(end - cover));
        } else {
            out.append("null},", 6);
        }
    }
    if (order.empty())
        out += ']';
    else
        out.back() = ']';  // in place of the last comma
    return {std::move(out)};
}
