// A list command's reply, written as its rows were read, read back into its
// records; on the way, the records written again by the general writer must
// give the very same bytes, so every test of a list also pins its bytes.
#pragma once

#include "contract/decode.h"
#include "contract/encode.h"
#include "contract/json_value.h"
#include "contract/json_writer.h"
#include "lib/error.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The cover id of the Sales and Purchases lists; the decoder has no rule for it.
inline DecodeFault decode_value(JsonValue const& value, std::optional<int64_t>& out)
{
    if (value.kind() == JsonValue::Kind::Null) {
        out.reset();
        return {};
    }
    int64_t id = 0;
    if (auto fault = decode_value(value, id))
        return fault;
    out = id;
    return {};
}

template<Described T>
std::vector<T> listed(JsonText const& reply)
{
    std::vector<T> records;
    auto parsed = parse_json(reply.json);
    if (auto const* error = std::get_if<JsonParseError>(&parsed)) {
        ADD_FAILURE() << "not JSON: " << error->message << " at byte " << error->offset;
        return records;
    }
    JsonValue const& list = std::get<JsonValue>(parsed);
    if (list.kind() != JsonValue::Kind::Array) {
        ADD_FAILURE() << "not an array: " << reply.json.substr(0, 80);
        return records;
    }
    for (size_t i = 0; i < list.array_size(); ++i) {
        if (auto fault = decode_record(list.array_element(i), records.emplace_back())) {
            ADD_FAILURE() << "element " << i << ": " << *fault;
            return records;
        }
    }
    EXPECT_EQ(must(value_to_json(records)), reply.json);
    return records;
}
