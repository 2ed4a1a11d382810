#pragma once

#include <string>
#include <string_view>

// A LIKE pattern (with ESCAPE '\') that matches `text` literally anywhere:
// each backslash doubled, each % and _ behind a backslash, one % on each
// side. An empty text matches everything.
inline std::string like_contains_pattern(std::string_view text)
{
    std::string pattern = "%";
    pattern.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}
