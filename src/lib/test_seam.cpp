/*
 * Counts each arrival at a named point and lets a test act there. An arrival takes its number and
 * a copy of the registered action under one mutex, then checks the two environment settings, and
 * runs the action last, with the mutex free. The overload with a connection wraps the plain one.
 */
#include "lib/test_seam.h"

#ifdef VELM_TEST_SEAMS

#include <signal.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::function<void()>, std::less<>> actions;
    std::map<std::string, int, std::less<>> reached;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// "name" or "name:N" from the environment variable, read once.
struct Stop {
    std::string name;
    int at = 1;
};

std::optional<Stop> stop_from_environment(char const* variable)
{
    char const* text = std::getenv(variable);
    if (!text || !*text)
        return std::nullopt;
    std::string_view value(text);
    Stop stop;
    // The last colon splits, so "save:commit:3" gives the name "save:commit" and 3. Without a
    // colon, npos makes substr take the whole text.
    size_t colon = value.rfind(':');
    stop.name = std::string(value.substr(0, colon));
    if (colon != std::string_view::npos) {
        auto count = value.substr(colon + 1);
        // Text that is no number leaves `at` at 1, the first arrival. Counts start at 1, so
        // "name:0" matches none.
        std::from_chars(count.data(), count.data() + count.size(), stop.at);
    }
    return stop;
}

}

void test_seam(std::string_view name)
{
    static std::optional<Stop> const kill_at = stop_from_environment("VELM_TEST_SEAM_KILL");
    static std::optional<Stop> const stop_at = stop_from_environment("VELM_TEST_SEAM_STOP");
    Registry& r = registry();
    std::function<void()> action;
    int count = 0;
    {
        std::lock_guard lock(r.mutex);
        auto [it, inserted] = r.reached.try_emplace(std::string(name), 0);
        // Numbered under the lock, so of several threads arriving together exactly one gets the
        // number a setting asks for.
        count = ++it->second;
        if (auto found = r.actions.find(name); found != r.actions.end())
            action = found->second;
    }
    if (kill_at && kill_at->name == name && kill_at->at == count)
        raise(SIGKILL);
    if (stop_at && stop_at->name == name && stop_at->at == count)
        raise(SIGSTOP);
    // Outside the lock: the action may reach other points.
    if (action)
        action();
}

namespace {
thread_local sqlite3* current_connection = nullptr;
}

void test_seam(std::string_view name, sqlite3* conn)
{
    // Kept per thread and put back afterwards: a point with another connection, reached from
    // within an action, leaves the outer action its own connection.
    sqlite3* outer = std::exchange(current_connection, conn);
    test_seam(name);
    current_connection = outer;
}

namespace test_seams {

sqlite3* seam_connection() { return current_connection; }

ScopedSeam::ScopedSeam(std::string name, std::function<void()> action) : m_name(std::move(name))
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.actions[m_name] = std::move(action);
}

ScopedSeam::~ScopedSeam()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.actions.erase(m_name);
}

int times_reached(std::string_view name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.reached.find(name);
    return found == r.reached.end() ? 0 : found->second;
}

}

#endif
