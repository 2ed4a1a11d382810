// Semantic versions by SemVer 2.0.0: the one parser and ordering shared by
// update_prepare_install and the self-updater, so the page's check and the
// program's own refusal can never disagree about which version is newer.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SemVer {
    uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers; empty: a release
    std::string build;                      // the text after "+", without it
};

// SemVer 2.0.0 text (§2, §9, §10): MAJOR.MINOR.PATCH of decimal numbers
// without leading zeros, then optionally "-" and dot-separated pre-release
// identifiers ([0-9A-Za-z-], non-empty, numeric ones without leading
// zeros), then optionally "+" and build identifiers. No blanks, no "v".
// None for anything else, a number beyond 64 bits included.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence by §11: major, minor, patch numerically; a release above its
// pre-releases; pre-release identifiers one by one (numeric ones
// numerically and below alphanumeric ones, which compare in ASCII order; a
// shorter list below a longer one with the same start). Build metadata,
// which §11 ignores, breaks the last tie by its text, so that two versions
// compare equal only when they are the same text.
std::strong_ordering compare_semver(SemVer const& a, SemVer const& b);

// True when `candidate` ranks strictly above `running`.
bool is_newer_version(SemVer const& candidate, SemVer const& running);
