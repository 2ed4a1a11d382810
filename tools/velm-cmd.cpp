// Drives the headless core from the command line, for tests and benchmarks:
// one command call per input line ("NAME JSON"), one reply line per call,
// "ok <json>" or "err <json>". With arguments, `velm-cmd NAME ['JSON']` makes
// one call and exits 0 on success, 1 on failure. Absent JSON is {}.
#include "app/dispatcher.h"
#include "app/app_state.h"
#include "app/startup.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Every call goes through the program's own dispatcher; an unknown name gets
// the shell's refusal.
CommandReply answer(std::string_view name, std::string_view args_json, AppState const& state, AppHandle const& app)
{
    CommandCall call {name, args_json.empty() ? std::string_view("{}") : args_json};
    if (auto reply = dispatch_command(call, state, app))
        return *reply;
    return command_not_found_reply(name);
}

// One reply line in one system call, without copying the reply (a list of
// tens of megabytes) into a stream buffer first.
void print(CommandReply const& reply)
{
    std::string_view head = reply.ok ? "ok " : "err ";
    iovec parts[3] = {{const_cast<char*>(head.data()), head.size()},
                      {const_cast<char*>(reply.json.data()), reply.json.size()},
                      {const_cast<char*>("\n"), 1}};
    size_t part = 0;
    while (part < 3) {
        ssize_t n = ::writev(STDOUT_FILENO, parts + part, int(3 - part));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::exit(1);  // nobody reads the replies any more
        size_t written = size_t(n);
        while (part < 3 && written >= parts[part].iov_len)
            written -= parts[part++].iov_len;
        if (part < 3) {
            parts[part].iov_base = static_cast<char*>(parts[part].iov_base) + written;
            parts[part].iov_len -= written;
        }
    }
}

// Splits standard input into lines. The buffer grows with realloc, which
// for large blocks moves pages instead of copying them: an argument line may
// carry tens of megabytes of picture bytes.
class LineReader {
public:
    LineReader() = default;
    LineReader(LineReader const&) = delete;
    LineReader& operator=(LineReader const&) = delete;
    ~LineReader() { std::free(m_data); }

    // The next line without its line feed; none at the end of the input.
    std::optional<std::string_view> next()
    {
        // Drop the line handed out last time.
        if (m_consumed) {
            std::memmove(m_data, m_data + m_consumed, m_size - m_consumed);
            m_size -= m_consumed;
            m_consumed = 0;
        }
        size_t scanned = 0;
        while (true) {
            // An empty buffer has no data pointer, and memchr must not see a null one.
            void const* found = m_size > scanned ? std::memchr(m_data + scanned, '\n', m_size - scanned) : nullptr;
            if (found) {
                size_t length = size_t(static_cast<char const*>(found) - m_data);
                m_consumed = length + 1;
                return std::string_view(m_data, length);
            }
            scanned = m_size;
            if (m_eof) {
                if (m_size == 0)
                    return std::nullopt;
                m_consumed = m_size;
                return std::string_view(m_data, m_size);
            }
            if (m_capacity - m_size < block) {
                size_t capacity = std::max(m_capacity * 2, m_size + block);
                char* grown = static_cast<char*>(std::realloc(m_data, capacity));
                if (!grown)
                    throw std::bad_alloc();
                m_data = grown;
                m_capacity = capacity;
            }
            ssize_t n = ::read(STDIN_FILENO, m_data + m_size, m_capacity - m_size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_eof = true;
            else
                m_size += size_t(n);
        }
    }

private:
    static constexpr size_t block = 1 << 20;
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_consumed = 0;
    bool m_eof = false;
};

}

int main(int argc, char** argv)
{
    // The program's start-up path minus the window; a failure ends the
    // process as the program's would.
    keep_freed_memory_for_reuse();
    AppHandle app = headless_app_handle();
    AppState state;
    {
        SetupOutcome setup = setup_core(app);
        if (setup.is_error())
            exit_on_setup_failure(setup.error().text);
        state.register_database(std::move(setup.value()));
    }

    if (argc >= 2) {
        CommandReply reply = answer(argv[1], argc >= 3 ? std::string_view(argv[2]) : std::string_view(), state, app);
        print(reply);
        return reply.ok ? 0 : 1;
    }
    LineReader input;
    while (auto next = input.next()) {
        std::string_view text = *next;
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (text.empty())
            continue;
        size_t space = text.find(' ');
        std::string_view name = text.substr(0, space);
        std::string_view args = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        print(answer(name, args, state, app));
    }
    return 0;
}
