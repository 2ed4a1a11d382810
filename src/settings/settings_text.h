// Two text steps only the settings need.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The first max_chars characters of a well-formed UTF-8 text, line feeds and
// all (normalize_text would fold them into blanks).
std::string first_chars(std::string_view text, std::size_t max_chars);

// Full upper-case mapping of the root locale, so one character may become
// several ("ß" becomes "SS") and the process's locale never matters.
std::string to_upper_root(std::string_view text);
