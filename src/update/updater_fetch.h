// HTTPS downloads of the self-updater, with libcurl. Every transfer:
//   - speaks https only, on the first request and on every redirect;
//   - verifies the peer's certificate chain and its host name, against the
//     system's CA store (or, in test builds only, a test CA);
//   - uses TLS 1.2 or newer;
//   - ends at its time-out and at its byte cap, whatever the server says.
//     The time-out bounds either the whole transfer or, for a package that
//     may take long on a slow line, connecting and each silence: a transfer
//     still moving is never cut, one that stops is.
// Failures are texts with the words the page sorts them by: "network",
// "connect" or "timed out" for the transport, "endpoint" for an address
// that may not be used.
#pragma once

#include "lib/error.h"
#include "update/update_messages.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

enum class TimeoutScope {
    WholeTransfer,      // from the start to the last byte
    ConnectAndSilence,  // connecting, and any stretch with no byte received
};

struct FetchOptions {
    long timeout_ms = 12'000;
    TimeoutScope timeout_scope = TimeoutScope::WholeTransfer;
    uint64_t max_bytes = 0;
    // None: the system's CA store. Set only by test builds and tests.
    std::optional<std::filesystem::path> test_ca_file;
    std::string user_agent = "VELM-Compact";
    // When it turns true the transfer stops (the program is closing).
    std::atomic<bool> const* cancel = nullptr;
};

// An https address: the scheme written in lower case, a host after it.
bool is_https_url(std::string_view url);

// The body of a GET, at most max_bytes.
Result<std::string> fetch_to_memory(std::string const& url, FetchOptions const& options);

struct FetchProgress {
    // Once, before the first chunk: the announced length, if any.
    std::function<void(std::optional<uint64_t> content_length)> started;
    // After each chunk written to the file.
    std::function<void(uint64_t chunk_bytes)> chunk;
};

// The body of a GET written to an open file, at most max_bytes; answers the
// bytes written. A body cut short of its announced length is refused.
Result<uint64_t> fetch_to_file(std::string const& url, FetchOptions const& options, int fd, FetchProgress const& progress);

