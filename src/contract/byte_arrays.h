// Byte arrays that cross beside a call's JSON text instead of inside it.
//
// In the window a picture travels as its base64 text beside the call's text
// (a Uint8Array in the page's code) rather than as 18 MB of decimal digits.
// The text then holds a mark where the array stands: the JSON string
// "\udc00<k>", k the array's place in the call's list. A mark means exactly
// the JSON array of that array's bytes, so the decoder, its limits and its
// refusal texts see the same value either way. No text of the contract can
// be mistaken for a mark: the parser refuses a lone surrogate, and the writer
// only writes well-formed UTF-8. Calls without arrays beside them (velm-cmd,
// the tests' bridge calls) carry their arrays as JSON, as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The mark's opening as it stands in the text, after the quote; the index
// follows in decimal digits, then the closing quote.
inline constexpr std::string_view byte_array_mark = "\\udc00";

// One call's byte arrays beside its text, both ways.
struct CompactBytes {
    // The page's arrays, in the order of their marks. The text must use each
    // one exactly once, in this order; the views stay valid for the call.
    std::vector<std::span<uint8_t const>> sent;
    // The reply's arrays, in the order of their marks in the reply's text;
    // filled by the reply step, empty for a failure.
    std::vector<std::vector<uint8_t>> reply;
};

// While one is open on this thread, JsonWriter::bytes writes a mark and
// keeps the bytes in `arrays` instead of writing them as numbers. Opened
// only around the encoding of a compact call's reply.
class ReplyByteArrays {
public:
    explicit ReplyByteArrays(std::vector<std::vector<uint8_t>>& arrays);
    ~ReplyByteArrays();
    ReplyByteArrays(ReplyByteArrays const&) = delete;
    ReplyByteArrays& operator=(ReplyByteArrays const&) = delete;

    // The list of the innermost open one on this thread, or null.
    static std::vector<std::vector<uint8_t>>* current();

private:
    std::vector<std::vector<uint8_t>>* m_previous;
};
