/*
 * Gives updater tests local servers, keys and releases to work with. The HTTPS server is a child
 * openssl process whose log is polled until it reveals its port, while the silent one is a
 * listening socket in the test process that is never accepted from. The remaining functions run
 * the project's scripts and base64 through the shell, so paths placed in single quotes must not
 * contain one themselves.
 */
#include "support/loopback_https.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

LoopbackHttpsServer::LoopbackHttpsServer(std::filesystem::path const& root, std::filesystem::path const& cert,
    std::filesystem::path const& key)
{
    // Its output goes to a file (a pipe nobody drains would stall it), line
    // buffered so that "ACCEPT 127.0.0.1:<port>" arrives as soon as it listens.
    std::filesystem::path log = root.parent_path() / (root.filename().string() + "-" + std::to_string(::getpid()) + "-"
        + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Comes after standard output is redirected, so that errors land in the same log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The server serves its working directory, hence the change to root. It takes effect before
    // openssl starts, so relative cert and key paths would be looked up under root.
    posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
    // Named strings, because argv keeps pointers into them until the spawn.
    std::string cert_text = cert.string(), key_text = key.string();
    // Port 0 lets the kernel pick a free one. stdbuf replaces itself with openssl, so the pid
    // stays that of the server.
    std::vector<char const*> argv{"stdbuf", "-oL", "openssl", "s_server", "-accept", "127.0.0.1:0", "-WWW", "-cert", cert_text.c_str(),
        "-key", key_text.c_str(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "stdbuf", &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself.
    if (rc != 0)
        throw std::runtime_error("cannot start openssl s_server");
    m_pid = pid;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The log is read again from its start every 20 ms, for up to 10 seconds.
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("ACCEPT ") && line.rfind(':') != std::string::npos) {
                m_port = std::stoi(line.substr(line.rfind(':') + 1));
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("openssl s_server did not listen");
}

LoopbackHttpsServer::~LoopbackHttpsServer()
{
    // The guard matters, since kill with -1 would signal every process it may. Waiting afterwards
    // reaps the child so no zombie remains.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

std::string LoopbackHttpsServer::url(std::string_view path) const
{
    // The slash is added here, so path is given without one.
    return "https://127.0.0.1:" + std::to_string(m_port) + "/" + std::string(path);
}

SilentServer::SilentServer()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so bind picks a free one and getsockname reads it back into address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_fd, 8) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on loopback");
    m_port = ntohs(address.sin_port);
}

SilentServer::~SilentServer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void run_shell(std::string const& command)
{
    // A command ended by a signal has no exit code and fails as well. The assertion leaves only
    // this function; the caller carries on.
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

std::filesystem::path source_dir()
{
    return VELM_SOURCE_DIR;
}

std::string base64_of_file(std::filesystem::path const& file)
{
    std::string encoded;
    FILE* pipe = popen(("base64 -w0 '" + file.string() + "'").c_str(), "r");
    char buffer[4096];
    // fread returns 0 at the end of the output, which ends the loop.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        encoded.append(buffer, n);
    pclose(pipe);
    return encoded;
}

void make_test_keys(std::filesystem::path const& folder)
{
    run_shell(source_dir().string() + "/tests/update/make-test-keys.sh '" + folder.string() + "'");
}

void make_release(std::filesystem::path const& program, std::string const& version, std::filesystem::path const& secret_key,
    std::string const& base_url, std::filesystem::path const& out, std::string const& extra)
{
    // Since extra is unquoted, it can carry several options. Only standard output is discarded, so
    // the script's error messages still show.
    run_shell(source_dir().string() + "/tools/make-release.sh -e '" + program.string() + "' -v " + version + " -k '"
        + secret_key.string() + "' -u " + base_url + " -o '" + out.string() + "' -n 'Sửa lỗi in' " + extra + " > /dev/null");
}
