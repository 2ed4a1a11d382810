// The open-order rows that more than one command touches.
#pragma once

#include "lib/error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class Connection;

// Deletes one open order (its lines go with it by the schema's cascade) and
// answers how many rows went: the checkout and the delete command both
// accept 0.
Result<int64_t> delete_sale_draft(Connection const& conn, std::string_view draft_id);

// The page can undo the close of an open order, and the next save stores it
// again under its id. So that it comes back in its place among the others
// (they are listed by their first save), the close remembers when the order
// was first saved, for the life of the process, and that save takes the time
// back. Only a close remembers: a sold order never comes back.
void remember_closed_draft(std::filesystem::path const& database, std::string_view draft_id, std::string created_at);
std::optional<std::string> closed_draft_created_at(std::filesystem::path const& database, std::string_view draft_id);
void forget_closed_draft(std::filesystem::path const& database, std::string_view draft_id);
