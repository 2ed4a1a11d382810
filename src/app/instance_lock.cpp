#include "app/instance_lock.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace {

// A start-up id is printable ASCII without blanks; anything else (or a
// longer text) is not passed on.
constexpr size_t startup_id_limit = 256;

std::string usable_startup_id(std::string_view id)
{
    if (id.size() > startup_id_limit)
        return {};
    for (char c : id)
        if (c <= ' ' || c > '~')
            return {};
    return std::string(id);
}

}

std::filesystem::path instance_lock_path(std::filesystem::path const& data_dir) { return data_dir / "velm.lock"; }
std::filesystem::path instance_wake_path(std::filesystem::path const& data_dir) { return data_dir / "velm.wake"; }

Result<std::optional<InstanceLock>> take_instance_lock(std::filesystem::path const& data_dir)
{
    TRY(create_folders_synced(data_dir));
    FileDescriptor lock = TRY(open_lock_file(instance_lock_path(data_dir)));
    if (!TRY(try_lock_exclusive(lock)))
        return std::optional<InstanceLock>();
    // Only the holder listens. Without the pipe the window still opens; a
    // second start then tells the user instead.
    std::optional<FileDescriptor> wake;
    if (auto fifo = open_fifo_for_reading(instance_wake_path(data_dir)); !fifo.is_error())
        wake.emplace(fifo.release_value());
    return std::optional<InstanceLock>(InstanceLock{std::move(lock), std::move(wake)});
}

Result<bool> wake_running_instance(std::filesystem::path const& data_dir, std::string_view startup_id)
{
    std::string line = usable_startup_id(startup_id) + "\n";
    return write_to_open_fifo(instance_wake_path(data_dir), line);
}

std::vector<std::string> read_wake_requests(int wake_fd)
{
    std::string bytes;
    char buffer[4096];
    while (true) {
        ssize_t n = ::read(wake_fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;  // EAGAIN: nothing more for now
    }
    // Each request is written whole in one write, so only whole lines arrive.
    std::vector<std::string> requests;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        requests.push_back(usable_startup_id(std::string_view(bytes).substr(start, end - start)));
    return requests;
}

uint32_t startup_id_time(std::string_view startup_id)
{
    size_t mark = startup_id.rfind("_TIME");
    if (mark == std::string_view::npos)
        return 0;
    std::string_view digits = startup_id.substr(mark + 5);
    uint32_t time = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    if (error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return time;
}
