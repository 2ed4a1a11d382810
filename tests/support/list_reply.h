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
#include <vector>

// The cover id of the Sales and Purchases lists; the decoder has no rule for it.
inline Result<void, DecodeError> decode_value(JsonValue const& value, std::optional<int64_t>& out)
{
    if (value.kind() == JsonValue::Kind::Null) {
        out.reset();
        return {};
    }
    int64_t id = 0;
    TRY(decode_value(value, id));
    out = id;
    return {};
}

template<Described T>
std::vector<T> listed(JsonText const& reply)
{
    std::vector<T> records;
    auto parsed = parse_json(reply.json);
    if (parsed.is_error()) {
        ADD_FAILURE() << "not JSON: " << parsed.error().message << " at byte " << parsed.error().offset;
        return records;
    }
    JsonValue const& list = parsed.value();
    if (list.kind() != JsonValue::Kind::Array) {
        ADD_FAILURE() << "not an array: " << reply.json.substr(0, 80);
        return records;
    }
    for (size_t i = 0; i < list.array_size(); ++i) {
        if (auto fault = decode_record(list.array_element(i), records.emplace_back()); fault.is_error()) {
            ADD_FAILURE() << "element " << i << ": " << fault.error().detail;
            return records;
        }
    }
    EXPECT_EQ(must(value_to_json(records)), reply.json);
    return records;
}
