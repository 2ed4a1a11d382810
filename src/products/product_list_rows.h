// The product lists of the Sales and Purchases pages, written as they are
// read: each row's object goes into one buffer up to its cover id while the
// row is current, its sort key into a NocaseOrder; then the covers are
// merged in id order and the objects copied out in the list's order. No
// record, no text copied but into the reply.
#pragma once

#include "contract/json_buffer.h"
#include "contract/json_writer.h"
#include "db/connection.h"
#include "db/nocase_order.h"
#include "lib/error.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class ProductListRows {
public:
    explicit ProductListRows(size_t expected_rows);

    // The next row, read in ascending id order: its place in the order. Its
    // object follows in objects(), up to and with the key "coverImageId".
    void begin_row(int rank, std::string_view name, int64_t id);
    JsonBuffer& objects() { return m_objects; }
    void end_row() { m_object_ends.push_back(m_objects.size()); }

    // The cover picture of each row: the one marked as cover (at most one,
    // by its unique index), else the lowest position, then the lowest id.
    // Two index scans in product order, merged with the rows.
    Result<void> attach_covers(Connection const& conn);

    // The array of the objects in (rank, name NOCASE, id) order.
    JsonText sorted_list();

private:
    JsonBuffer m_objects;
    std::vector<size_t> m_object_ends;
    std::vector<int64_t> m_ids;
    std::vector<std::optional<int64_t>> m_covers;
    NocaseOrder m_order;
};
