// The headless driver as the benchmarks use it: one velm-cmd process on its
// own data folder, driven line by line over its pipes, and the timing of
// repeated calls. Header-only: each benchmark is one program.
#pragma once

#include "lib/error.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void fail(std::string const& what)
{
    std::cerr << "bench: " << what << "\n";
    std::exit(1);
}

inline double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The value of a call into the core; a failure stops the benchmark.
template<typename T>
T must(Result<T> result, char const* what)
{
    if (result.is_error())
        fail(std::string(what) + ": " + result.error().message);
    if constexpr (!std::is_void_v<T>)
        return result.release_value();
}

// A fresh folder under /tmp for one run (the caller removes it). A driver
// that dies then fails its next call instead of killing the benchmark.
inline std::string start_run_folder()
{
    signal(SIGPIPE, SIG_IGN);
    char path[] = "/tmp/velm-bench-XXXXXX";
    if (!mkdtemp(path))
        fail("mkdtemp");
    return path;
}

// One velm-cmd process on its own data folder, driven line by line.
class Driver {
public:
    Driver(std::string const& program, std::string const& xdg_data_home)
    {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0)
            fail("pipe");
        m_start = Clock::now();
        m_pid = fork();
        if (m_pid == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
            setenv("XDG_DATA_HOME", xdg_data_home.c_str(), 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        m_in = to_child[1];
        m_out = from_child[0];
    }

    // Sends one line, waits for the reply line; answers it. Only the newly
    // read bytes are searched for the line feed, so a long reply costs one
    // pass.
    std::string call(std::string const& line)
    {
        write_all(line + "\n");
        size_t searched = 0;
        for (;;) {
            size_t newline = m_buffer.find('\n', searched);
            if (newline != std::string::npos) {
                std::string reply = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return reply;
            }
            searched = m_buffer.size();
            size_t old_size = m_buffer.size();
            m_buffer.resize(old_size + (1 << 20));
            ssize_t n = read(m_out, m_buffer.data() + old_size, 1 << 20);
            if (n <= 0)
                fail("the driver closed its output");
            m_buffer.resize(old_size + static_cast<size_t>(n));
        }
    }

    // Closes the driver's input and waits: wall time since the start and
    // the process's peak resident memory in MiB.
    std::pair<double, double> finish()
    {
        close(m_in);
        struct rusage usage {};
        int status = 0;
        wait4(m_pid, &status, 0, &usage);
        close(m_out);
        return {ms_since(m_start), static_cast<double>(usage.ru_maxrss) / 1024.0};
    }

private:
    void write_all(std::string const& text)
    {
        size_t sent = 0;
        while (sent < text.size()) {
            ssize_t n = write(m_in, text.data() + sent, text.size() - sent);
            if (n <= 0)
                fail("write to the driver");
            sent += static_cast<size_t>(n);
        }
    }

    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_buffer;
    Clock::time_point m_start;
};

// One call whose reply must be a success; answers the reply.
inline std::string call_ok(Driver& driver, std::string const& line)
{
    std::string reply = driver.call(line);
    if (!reply.starts_with("ok "))
        fail("reply to " + line.substr(0, 60) + ": " + reply.substr(0, 300));
    return reply;
}

// The value at fraction q of the sorted times (0.5 the median, 0.99 the p99).
inline double quantile(std::vector<double> times, double q)
{
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<size_t>(q * static_cast<double>(times.size())))];
}

struct Timing {
    double median = 0, p99 = 0, best = 0;
    size_t reply_bytes = 0;
};

// One call to warm the page cache and the connection setup code, then
// `runs` timed calls of the same line.
inline Timing time_calls(Driver& driver, std::string const& line, int runs)
{
    std::vector<double> times;
    size_t bytes = 0;
    call_ok(driver, line);
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        bytes = call_ok(driver, line).size();
        times.push_back(ms_since(start));
    }
    return {quantile(times, 0.5), quantile(times, 0.99), *std::min_element(times.begin(), times.end()), bytes};
}

inline std::string bytes_json(std::vector<uint8_t> const& bytes)
{
    std::string out = "[";
    out.reserve(bytes.size() * 4 + 2);
    char number[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        int len = std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(bytes[i]));
        out.append(number, static_cast<size_t>(len));
    }
    out += ']';
    return out;
}

}  // namespace bench
