// Named points where a test can step into the code: between a read and the
// write that depends on it, between a file write and its COMMIT. They exist
// only in the testing build of the core (velm_core_testing, compiled with
// VELM_TEST_SEAMS); in the program and velm-cmd a point compiles to nothing.
//
// In the testing build a point
//   - runs the action a test registered for its name (ScopedSeam), and
//   - ends the process when the environment asks for it, so a driver process
//     (velm-cmd-testing) can be killed at each step of a write:
//       VELM_TEST_SEAM_KILL=name      SIGKILL at the first time `name` is reached
//       VELM_TEST_SEAM_KILL=name:3    at the third time
//       VELM_TEST_SEAM_STOP=name[:N]  SIGSTOP instead, for the parent to inspect
#pragma once

#include <string_view>

struct sqlite3;

#ifdef VELM_CORE_SHARED_OBJECT
#error "a source of the core that includes lib/test_seam.h must be built in both core libraries: re-run cmake"
#endif

#ifdef VELM_TEST_SEAMS

#include <functional>
#include <string>

void test_seam(std::string_view name);

// The same point inside a write transaction, naming its connection. While
// the point's action runs, test_seams::seam_connection() is that
// connection: no second connection can write while the transaction holds
// the write lock, so a test changes what the transaction read through it.
void test_seam(std::string_view name, sqlite3* conn);

namespace test_seams {

// The connection of the point being run; null outside a point's action.
sqlite3* seam_connection();

// Runs `action` each time the point `name` is reached, from construction to
// destruction; one action per name at a time (a second replaces the first).
class ScopedSeam {
public:
    ScopedSeam(std::string name, std::function<void()> action);
    ~ScopedSeam();
    ScopedSeam(ScopedSeam const&) = delete;
    ScopedSeam& operator=(ScopedSeam const&) = delete;

private:
    std::string m_name;
};

// How many times the point was reached since the process started.
int times_reached(std::string_view name);

}

#else

inline void test_seam(std::string_view) {}
inline void test_seam(std::string_view, sqlite3*) {}

#endif
