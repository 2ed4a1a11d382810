#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// A message with each "{}" replaced by the next value, in order; a "{}"
// without a value stays as it is.
inline std::string fill_template(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string out;
    out.reserve(pattern.size() + 32);
    auto value = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && value != values.end()) {
            out += *value++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
