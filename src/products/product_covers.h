// The cover picture of each product in a list read in ascending id order:
// the picture marked as cover (at most one, by its unique index), else the
// lowest position, then the lowest id. Two index scans in product order,
// merged with the list, cost far less than a look-up per product.
#pragma once

#include "db/connection.h"
#include "lib/error.h"

#include <cstdint>
#include <vector>

template<typename Record>  // has `int64_t id` and `std::optional<int64_t> cover_image_id`
Result<void> attach_cover_ids(sqlite3* conn, std::vector<Record>& products)
{
    char const* const passes[] = {
        "SELECT product_id, id FROM product_images ORDER BY product_id, position, id",  // first wins
        "SELECT product_id, id FROM product_images WHERE is_cover = 1 ORDER BY product_id",  // overrides
    };
    for (char const* sql : passes) {
        bool const marked = sql == passes[1];
        Statement query = TRY(Statement::prepare(conn, sql));
        size_t at = 0;
        while (TRY(query.step())) {
            int64_t const product_id = TRY(query.integer(0));
            while (at < products.size() && products[at].id < product_id)
                ++at;
            if (at == products.size())
                break;
            if (products[at].id == product_id && (marked || !products[at].cover_image_id))
                products[at].cover_image_id = TRY(query.integer(1));
        }
    }
    return {};
}
