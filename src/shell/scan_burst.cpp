/*
 * Sorts a stream of keys into scans and typing by holding printable keys back until the next ones
 * settle the question. A late printable key, an unfitting end key, any other key or a pause lets
 * the held events go.
 */
#include "shell/scan_burst.h"

size_t ScanBurst::release_all()
{
    size_t released = m_held;
    m_held = 0;
    m_text.clear();
    m_chars = 0;
    return released;
}

size_t ScanBurst::quiet()
{
    return release_all();
}

BurstStep ScanBurst::key(KeyInput const& input)
{
    BurstStep step;
    // Unsigned: the X clock's wrap-around gives the right gap too.
    bool const in_rhythm = m_held > 0 && uint32_t(input.time_ms - m_last) <= scan_max_gap_ms;
    switch (input.kind) {
    case KeyKind::Printable:
        if (m_held > 0 && !in_rhythm)
            step.release = release_all();
        // After a late key the count restarts here: the older events go out and this one is held
        // as first.
        ++m_held;
        ++m_chars;
        m_text += input.text;
        m_last = input.time_ms;
        step.fate = KeyFate::Hold;
        return step;
    case KeyKind::End:
        // Eight characters 10 ms apart, then Enter 10 ms later, are a scan; with seven, all held
        // events and the Enter pass.
        if (in_rhythm && m_chars >= scan_min_chars) {
            step.fate = KeyFate::Swallow;
            step.scan = std::move(m_text);
            release_all();
            return step;
        }
        step.release = release_all();
        return step;
    case KeyKind::Modifier:
    case KeyKind::Release:
        // Kept in their place among the keys held, or let through.
        if (m_held > 0) {
            // Counted as an event but not as a character, and m_last stays, so a modifier cannot
            // stretch the allowed gap.
            ++m_held;
            step.fate = KeyFate::Hold;
        }
        return step;
    case KeyKind::Other:
        step.release = release_all();
        return step;
    }
    return step;
}
