// Byte arrays that cross beside a call's JSON text instead of inside it: a
// framed call's (shell/channel.h) pictures travel as raw bytes after the
// text rather than as 18 MB of decimal digits.
//
// The text holds a mark where each array stands: the JSON string
// "\udc00<k>", k the array's place in the call's list. A mark means exactly
// the JSON array of that array's bytes, so the decoder, its limits and its
// refusal texts see the same value either way. No text of the contract can
// be mistaken for a mark: the parser refuses a lone surrogate, and the writer
// only writes well-formed UTF-8. Calls that are not framed (script messages,
// velm-cmd, the tests' calls) carry their arrays as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The mark's opening as it stands in the text, after the quote; the index
// follows in decimal digits, then the closing quote.
inline constexpr std::string_view byte_array_mark = "\\udc00";

// The arrays a writer keeps in place of the marks it writes, in their order.
using MarkedArrays = std::vector<std::vector<uint8_t>>;

// One framed call's byte arrays beside its text, both ways.
struct FramedArrays {
    // The page's arrays, in the order of their marks. The text must use each
    // one exactly once, in this order; the views stay valid for the call.
    std::vector<std::span<uint8_t const>> sent;
    // The reply's arrays, in the order of their marks in the reply's text;
    // filled by the reply step, empty for a failure.
    MarkedArrays reply;
};
