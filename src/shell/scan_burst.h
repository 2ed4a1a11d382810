// Telling a barcode scanner's keys from a person's, for the native print
// dialog: a scanner types its code far faster than anyone and ends it with
// Enter or Tab. No GTK here: the print service feeds it each key event's
// class and X time and holds, lets through or drops the events as it says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A scan: at least this many printable characters...
inline constexpr size_t scan_min_chars = 8;
// ...each at most this long after the one before, by the key events' own
// times, and Enter or Tab at most this long after the last. Scanners send a
// character every 0-15 ms; a person's fastest keys are 40 ms apart or more.
inline constexpr uint32_t scan_max_gap_ms = 25;

enum class KeyKind {
    Printable,  // a character typed without Ctrl, Alt or Super
    End,        // Enter or Tab without modifiers
    Modifier,   // Shift and the like, pressed or released
    Release,    // any key's release
    Other,      // everything else: Esc, arrows, Backspace, shortcuts
};

struct KeyInput {
    KeyKind kind = KeyKind::Other;
    uint32_t time_ms = 0;  // the event's own time (X server milliseconds)
    std::string text;      // Printable: the character, in UTF-8
};

enum class KeyFate {
    Pass,     // deliver it now
    Hold,     // keep it after the events already held
    Swallow,  // drop it, and every event held: they were a scan
};

struct BurstStep {
    // The first `release` events held go through first, in order.
    size_t release = 0;
    KeyFate fate = KeyFate::Pass;
    std::string scan;  // Swallow: the scanned code
};

class ScanBurst {
public:
    BurstStep key(KeyInput const& input);
    // No key came for a while: every event held goes through; answers how many.
    size_t quiet();
    size_t held() const { return m_held; }

private:
    size_t release_all();

    size_t m_held = 0;      // events held, printables and what came between them
    std::string m_text;     // the printables held
    size_t m_chars = 0;
    uint32_t m_last = 0;    // the time of the last printable held
};
