#include "shell/scan_burst.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// What the dialog would get from a run of keys, and the scans taken out.
struct Outcome {
    std::string delivered;  // each event as a letter: its character, '\n' End, '^' Modifier, '.' Release, '!' Other
    std::vector<std::string> scans;
};

struct Key {
    KeyKind kind;
    uint32_t time;
    char c = 0;
};

char shown(Key const& key)
{
    switch (key.kind) {
    case KeyKind::Printable: return key.c;
    case KeyKind::End: return '\n';
    case KeyKind::Modifier: return '^';
    case KeyKind::Release: return '.';
    case KeyKind::Other: return '!';
    }
    return '?';
}

// `quiet_after`: a key taking longer than this after the one before lets the
// quiet timer fire first, as the print service's timer does.
Outcome run(std::vector<Key> const& keys, uint32_t quiet_after = 1000)
{
    ScanBurst burst;
    Outcome out;
    std::deque<char> held;
    auto release = [&](size_t n) {
        ASSERT_LE(n, held.size());
        for (size_t i = 0; i < n; ++i) {
            out.delivered += held.front();
            held.pop_front();
        }
    };
    uint32_t previous = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        Key const& key = keys[i];
        if (i > 0 && key.time - previous > quiet_after)
            release(burst.quiet());
        previous = key.time;
        BurstStep step = burst.key({key.kind, key.time, key.c ? std::string(1, key.c) : std::string()});
        release(step.release);
        switch (step.fate) {
        case KeyFate::Pass: out.delivered += shown(key); break;
        case KeyFate::Hold: held.push_back(shown(key)); break;
        case KeyFate::Swallow:
            held.clear();
            out.scans.push_back(step.scan);
            break;
        }
        EXPECT_EQ(burst.held(), held.size());
    }
    release(burst.quiet());
    return out;
}

// A code typed `gap` ms a character from `start`, each key pressed and
// released at once as xdotool does, then `end` `end_gap` ms after the last.
std::vector<Key> typed(std::string const& code, uint32_t start, uint32_t gap, KeyKind end = KeyKind::End, uint32_t end_gap = 0)
{
    std::vector<Key> keys;
    uint32_t t = start;
    for (size_t i = 0; i < code.size(); ++i) {
        if (i > 0)
            t += gap;
        keys.push_back({KeyKind::Printable, t, code[i]});
        keys.push_back({KeyKind::Release, t});
    }
    if (end != KeyKind::Release) {
        t += end_gap ? end_gap : gap;
        keys.push_back({end, t});
        keys.push_back({KeyKind::Release, t});
    }
    return keys;
}

std::string with_releases(std::string const& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        out += '.';
    }
    return out;
}

}  // namespace

TEST(ScanBurst, TakesOutScansAndLetsEverythingElseThroughInOrder)
{
    std::string const code = "8930004400007";
    struct Case {
        char const* name;
        std::vector<Key> keys;
        std::string delivered;
        std::vector<std::string> scans;
    };
    Case const cases[] = {
        {"a scanner at 8 ms, Enter", typed(code, 1000, 8), ".", {code}},
        {"a scanner at 0 ms (all in one X tick)", typed(code, 1000, 0), ".", {code}},
        {"at 25 ms, the slowest scan", typed(code, 1000, 25), ".", {code}},
        {"ended by Tab", typed(code, 1000, 8, KeyKind::End), ".", {code}},
        {"eight characters are a scan", typed("12345678", 1000, 8), ".", {"12345678"}},
        {"seven are not", typed("1234567", 1000, 8), with_releases("1234567") + "\n.", {}},
        {"at 26 ms the keys are typed", typed("12345678", 1000, 26), with_releases("12345678") + "\n.", {}},
        {"a person at 40 ms", typed(code, 1000, 40), with_releases(code) + "\n.", {}},
        {"Enter 30 ms after the last character", typed(code, 1000, 8, KeyKind::End, 30), with_releases(code) + "\n.", {}},
        {"no Enter: the characters reach the dialog", typed(code, 1000, 8, KeyKind::Release), with_releases(code), {}},
        {"an Enter alone", {{KeyKind::End, 1000}, {KeyKind::Release, 1005}}, "\n.", {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome out = run(c.keys);
        EXPECT_EQ(out.delivered, c.delivered);
        EXPECT_EQ(out.scans, c.scans);
    }
}

TEST(ScanBurst, KeysAroundAScanKeepTheirPlace)
{
    std::string const code = "8935049501555";
    // A person types "5", the scanner's burst follows 60 ms later, then the person presses Esc.
    std::vector<Key> keys = {{KeyKind::Printable, 900, '5'}, {KeyKind::Release, 930}};
    auto burst = typed(code, 990, 8);
    keys.insert(keys.end(), burst.begin(), burst.end());
    keys.push_back({KeyKind::Other, 1300});
    Outcome out = run(keys);
    EXPECT_EQ(out.delivered, "5..!");  // the release held after "5" goes with it, the scan's Enter release after
    EXPECT_EQ(out.scans, std::vector<std::string>{code});

    // Two scans back to back, 100 ms apart.
    auto second = typed("2000000000017", 1200, 8);
    auto two = typed(code, 1000, 8);
    two.insert(two.end(), second.begin(), second.end());
    EXPECT_EQ(run(two).scans, (std::vector<std::string>{code, "2000000000017"}));

    // Shift held for a letter of the code stays inside the burst.
    std::vector<Key> shifted = {{KeyKind::Printable, 1000, 'a'}, {KeyKind::Modifier, 1004}, {KeyKind::Printable, 1008, 'B'},
        {KeyKind::Modifier, 1010}};
    for (uint32_t t = 1016, i = 0; i < 6; ++i, t += 8)
        shifted.push_back({KeyKind::Printable, t, char('0' + i)});
    shifted.push_back({KeyKind::End, 1070});
    EXPECT_EQ(run(shifted).scans, std::vector<std::string>{"aB012345"});
}

TEST(ScanBurst, AShortcutOrAPauseEndsTheBurstWithoutLosingAKey)
{
    // Ctrl+A in the middle: what came before goes through first, then the shortcut.
    std::vector<Key> keys = typed("123", 1000, 8, KeyKind::Release);
    keys.push_back({KeyKind::Other, 1030});
    auto rest = typed("45678901", 1040, 8);
    keys.insert(keys.end(), rest.begin(), rest.end());
    Outcome out = run(keys);
    EXPECT_EQ(out.delivered, with_releases("123") + "!.");
    EXPECT_EQ(out.scans, std::vector<std::string>{"45678901"});

    // The quiet timer fires between two keys of a person: each key goes on its own.
    Outcome slow = run(typed("12", 1000, 200, KeyKind::Release), 50);
    EXPECT_EQ(slow.delivered, "1.2.");

    // The X clock wraps around in the middle of a scan.
    Outcome wrapped = run(typed("12345678", 0xFFFFFFF0u, 8));
    EXPECT_EQ(wrapped.scans, std::vector<std::string>{"12345678"});
}
