// A loopback TCP relay in front of a test server that passes on what the
// server sends at a fixed pace, and can fall silent after some bytes while
// keeping the connection open: a slow line, or a server that stopped. It
// relays bytes only, so TLS passes through it untouched.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

class SlowRelay {
public:
    // Connections are relayed one at a time to 127.0.0.1:upstream_port; the
    // client gets at most `bytes_per_tick` each `tick`, and nothing more
    // once `silent_after` bytes have reached it.
    SlowRelay(int upstream_port, std::size_t bytes_per_tick, std::chrono::milliseconds tick,
        std::optional<std::size_t> silent_after = std::nullopt);
    ~SlowRelay();
    SlowRelay(SlowRelay const&) = delete;
    SlowRelay& operator=(SlowRelay const&) = delete;

    int port() const { return m_port; }
    std::string url(std::string_view path) const;

private:
    void serve();
    void relay(int client);

    int m_upstream_port;
    std::size_t m_bytes_per_tick;
    std::chrono::milliseconds m_tick;
    std::optional<std::size_t> m_silent_after;
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};  // written by the destructor to end the thread
    std::thread m_thread;
};
