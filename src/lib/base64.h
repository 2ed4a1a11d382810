// Base64 (the standard alphabet, with padding) for the byte arrays that
// cross the window's bridge beside a call's texts. The bridge carries a
// string in one piece, but a typed array only as an object of numbered
// keys, so each array crosses as its base64 text (contract/byte_arrays.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string base64_encode(std::span<uint8_t const> bytes);

// None unless `text` is exactly the padded text base64_encode writes for
// some bytes: no white space, no other character, no bits beyond the last
// byte, so each array has one text only.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);
