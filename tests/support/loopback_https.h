// Loopback servers for the self-updater's tests: `openssl s_server -WWW`
// serving a folder over HTTPS, and a listener that never answers.
#pragma once

#include <filesystem>
#include <string>

class LoopbackHttpsServer {
public:
    // Serves the files under `root` at https://127.0.0.1:<port>/.
    LoopbackHttpsServer(std::filesystem::path const& root, std::filesystem::path const& cert, std::filesystem::path const& key);
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(LoopbackHttpsServer const&) = delete;
    LoopbackHttpsServer& operator=(LoopbackHttpsServer const&) = delete;

    int port() const { return m_port; }
    std::string url(std::string_view path) const;

private:
    int m_pid = -1;
    int m_port = 0;
};

// Completes TCP handshakes (the kernel does) and then says nothing.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(SilentServer const&) = delete;
    SilentServer& operator=(SilentServer const&) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Runs a shell command line; fails the test when it does not exit 0.
void run_shell(std::string const& command);

// The project's source tree, for tools/ and test scripts.
std::filesystem::path source_dir();

// A file's bytes in base64, one line (the form of the updater's key setting
// and of the manifest's signature).
std::string base64_of_file(std::filesystem::path const& file);

// Test keys in `folder` (tests/update/make-test-keys.sh): ca.pem, server.pem
// and .key, rogue.pem and .key, minisign.pub and .key, other.pub and .key.
void make_test_keys(std::filesystem::path const& folder);

// tools/make-release.sh for `program` as `version`, served from `base_url`,
// written to `out`; `extra` goes to the script as it stands.
void make_release(std::filesystem::path const& program, std::string const& version, std::filesystem::path const& secret_key,
    std::string const& base_url, std::filesystem::path const& out, std::string const& extra = "");
