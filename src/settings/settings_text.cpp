/*
 * Cuts and upper-cases UTF-8 text with ICU, working on bytes but counting whole characters.
 */
#include "settings/settings_text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/utf8.h>

#include <cstdint>

std::string first_chars(std::string_view text, std::size_t max_chars)
{
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    int32_t const length = static_cast<int32_t>(text.size());
    int32_t end = 0;
    // U8_FWD_1 moves end past one whole code point, so the cut never splits one: "éa" cut to 1
    // ends at byte 2.
    for (std::size_t taken = 0; taken < max_chars && end < length; ++taken)
        U8_FWD_1(bytes, end, length);
    return std::string(text.substr(0, static_cast<std::size_t>(end)));
}

std::string to_upper_root(std::string_view text)
{
    std::string out;
    // The size is only a first reservation; out grows when the mapping lengthens the text.
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToUpper("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr, status);
    if (U_FAILURE(status))
        return std::string(text);  // only when ICU's data is missing
    return out;
}
