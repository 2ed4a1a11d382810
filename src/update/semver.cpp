/*
 * Parses version text into a SemVer and orders two of them. parse_semver cuts the text at "+" and
 * "-", then hands the pieces to the helpers that split at dots and check each part. compare_semver
 * goes from the numbers to the pre-release list to the build text and stops at the first
 * difference. It leans on what the parser guarantees, above all that numeric identifiers carry no
 * leading zeros.
 */
#include "update/semver.h"

#include <algorithm>
#include <tuple>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'; }

bool all_digits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_digit); }

std::optional<uint64_t> parse_number(std::string_view text)
{
    // "0" passes but "01" and the empty text do not, so "1..2" fails here on its empty middle
    // part.
    if (!all_digits(text) || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With value
        // 1844674407370955161 a next digit 5 still fits and gives UINT64_MAX; a 6 is refused.
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Keeps empty parts: "a..b" gives three and an empty text gives one, which lets the callers refuse
// them. The views point into `text`, which must outlive them.
std::vector<std::string_view> split_dots(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// The flag is set for pre-release identifiers only: "1.0.0-01" is refused, while "1.0.0+01" is
// accepted.
bool valid_identifiers(std::vector<std::string_view> const& identifiers, bool numeric_without_leading_zero)
{
    for (std::string_view id : identifiers) {
        if (id.empty() || !std::all_of(id.begin(), id.end(), is_identifier_char))
            return false;
        if (numeric_without_leading_zero && all_digits(id) && id.size() > 1 && id[0] == '0')
            return false;
    }
    return true;
}

// Numeric identifiers of any length compare by value: by length first
// (they have no leading zeros), then by digits.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b)
{
    bool const a_numeric = all_digits(a), b_numeric = all_digits(b);
    if (a_numeric && b_numeric) {
        if (a.size() != b.size())
            return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric)
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}

std::optional<SemVer> parse_semver(std::string_view text)
{
    std::string_view core = text, pre, build;
    bool has_pre = false, has_build = false;
    // The build part must come off first because it may itself contain hyphens: "1.0.0+a-b" has no
    // pre-release.
    if (size_t plus = core.find('+'); plus != std::string_view::npos) {
        build = core.substr(plus + 1);
        core = core.substr(0, plus);
        has_build = true;
    }
    // Only the first hyphen separates; in "1.0.0-x-y" the identifier is "x-y". The flag remembers
    // a bare trailing "-", whose empty identifier is then refused.
    if (size_t hyphen = core.find('-'); hyphen != std::string_view::npos) {
        pre = core.substr(hyphen + 1);
        core = core.substr(0, hyphen);
        has_pre = true;
    }
    auto numbers = split_dots(core);
    if (numbers.size() != 3)
        return std::nullopt;
    SemVer version;
    uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (size_t i = 0; i < 3; ++i) {
        auto number = parse_number(numbers[i]);
        if (!number)
            return std::nullopt;
        *fields[i] = *number;
    }
    if (has_pre) {
        auto identifiers = split_dots(pre);
        if (!valid_identifiers(identifiers, true))
            return std::nullopt;
        version.pre_release.assign(identifiers.begin(), identifiers.end());
    }
    if (has_build) {
        if (!valid_identifiers(split_dots(build), false))
            return std::nullopt;
        version.build = std::string(build);
    }
    return version;
}

std::strong_ordering compare_semver(SemVer const& a, SemVer const& b)
{
    if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0)
        return order;
    // An empty list means a release, so it has to be handled before the loop: by length alone
    // 1.0.0 would rank below 1.0.0-rc.1.
    if (a.pre_release.empty() != b.pre_release.empty())
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    size_t const common = std::min(a.pre_release.size(), b.pre_release.size());
    for (size_t i = 0; i < common; ++i)
        if (auto order = compare_identifier(a.pre_release[i], b.pre_release[i]); order != 0)
            return order;
    if (auto order = a.pre_release.size() <=> b.pre_release.size(); order != 0)
        return order;
    // Plain text order, not numeric: "+10" ranks below "+9", and no build text ranks below any.
    return a.build.compare(b.build) <=> 0;
}

bool is_newer_version(SemVer const& candidate, SemVer const& running)
{
    return compare_semver(candidate, running) > 0;
}
