/*
 * Accepts connections on a single thread and, for each, moves bytes both ways until it ends, so a
 * second client waits in the listen queue. Server bytes pass through a buffer that is emptied once
 * per tick. The destructor stops the thread through a pipe that each blocking poll also watches,
 * then joins it and closes the descriptors.
 */
#include "support/slow_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

int connect_loopback(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that would end the test process.
bool send_all(int fd, char const* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}

SlowRelay::SlowRelay(int upstream_port, std::size_t bytes_per_tick, std::chrono::milliseconds tick, std::optional<std::size_t> silent_after)
    : m_upstream_port(upstream_port), m_bytes_per_tick(bytes_per_tick), m_tick(tick), m_silent_after(silent_after)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one; getsockname then reads it back for m_port.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 8) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot listen on loopback");
    m_port = ntohs(address.sin_port);
    // Started last, because serve uses the listening socket and the pipe at once.
    m_thread = std::thread([this] { serve(); });
}

SlowRelay::~SlowRelay()
{
    // The byte is never read, so the pipe stays readable: it ends relay first, then serve on its
    // next poll.
    char stop = 1;
    (void)!::write(m_wake[1], &stop, 1);
    m_thread.join();
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        ::close(fd);
}

std::string SlowRelay::url(std::string_view path) const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + "/" + std::string(path);
}

void SlowRelay::serve()
{
    for (;;) {
        pollfd watched[] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0)
            continue;
        if (watched[1].revents)
            return;
        int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            relay(client);
    }
}

// What the client sends goes on at once; what the server sends waits in
// `pending` and leaves at the pace. Ends when either side closes or the
// relay is stopped.
void SlowRelay::relay(int client)
{
    int upstream = connect_loopback(m_upstream_port);
    std::string pending;
    size_t delivered = 0;
    // Without an upstream the loop is skipped and the client is closed at once. After the server
    // closes, the loop goes on until `pending` is empty.
    bool upstream_open = upstream >= 0;
    auto next_tick = std::chrono::steady_clock::now();
    while (upstream_open || !pending.empty()) {
        auto now = std::chrono::steady_clock::now();
        // Negative once the tick is due. It is clamped to 0 for poll, which would take a negative
        // timeout as no limit.
        int wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next_tick - now).count());
        // poll skips a descriptor of -1. From 65536 pending bytes on, input from the server is no
        // longer asked for, so TCP holds the server back instead of the buffer growing.
        pollfd watched[] = {{client, POLLIN, 0}, {upstream_open ? upstream : -1, short(pending.size() < (1u << 16) ? POLLIN : 0), 0},
            {m_wake[0], POLLIN, 0}};
        ::poll(watched, 3, wait < 0 ? 0 : wait);
        if (watched[2].revents)
            break;
        char buffer[1 << 14];
        if (watched[0].revents) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0 || !upstream_open || !send_all(upstream, buffer, static_cast<size_t>(n)))
                break;
        }
        if (upstream_open && watched[1].revents) {
            ssize_t n = ::recv(upstream, buffer, sizeof buffer, 0);
            if (n <= 0)
                upstream_open = false;
            else
                pending.append(buffer, static_cast<size_t>(n));
        }
        // Traffic can wake poll early; nothing goes to the client before the tick is due.
        if (std::chrono::steady_clock::now() < next_tick)
            continue;
        // Stepping from the planned time, not from now, lets late ticks be caught up and keeps the
        // average pace.
        next_tick += m_tick;
        size_t allowed = m_bytes_per_tick;
        // With 300 bytes per tick and silence after 1000, the ticks send 300, 300, 300 and 100. A
        // limit of 0 goes silent at the first tick.
        if (m_silent_after)
            allowed = delivered >= *m_silent_after ? 0 : std::min(allowed, *m_silent_after - delivered);
        size_t sent = std::min(allowed, pending.size());
        if (sent > 0 && !send_all(client, pending.data(), sent))
            break;
        pending.erase(0, sent);
        delivered += sent;
        if (m_silent_after && delivered >= *m_silent_after) {
            // Keep the connection open and say nothing until the client leaves.
            pollfd rest[] = {{client, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            // Client bytes are read and dropped, since unread ones would make poll return again
            // and again; a result of 0 or less means the client left.
            for (;;) {
                ::poll(rest, 2, -1);
                if (rest[1].revents)
                    break;
                if (::recv(client, buffer, sizeof buffer, 0) <= 0)
                    break;
            }
            break;
        }
    }
    if (upstream >= 0)
        ::close(upstream);
    ::close(client);
}
