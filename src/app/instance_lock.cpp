/*
 * Keeps a data folder to one running program through an exclusive file lock, and lets a later
 * start signal the holder through a FIFO beside it. Taking the lock ends in one of three ways: a
 * held InstanceLock, an empty optional when the lock is already taken, or an error carrying a full
 * text for the user. The holder keeps the lock and the reading end of the FIFO together in
 * InstanceLock. A wake request is one line with a start-up id, possibly empty, which the writing
 * and the reading side both pass through the same filter.
 */
#include "app/instance_lock.h"

#include "app/app_messages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace {

// A start-up id is printable ASCII without blanks; anything else (or a
// longer text) is not passed on.
constexpr size_t startup_id_limit = 256;

// An unusable id becomes the empty string rather than an error, so a wake request still goes out
// without it.
std::string usable_startup_id(std::string_view id)
{
    if (id.size() > startup_id_limit)
        return {};
    // Refusing control characters also keeps a newline out of the id, so one request stays one
    // line. Bytes of non-ASCII text fail one of the two comparisons whether char is signed or not.
    for (char c : id)
        if (c <= ' ' || c > '~')
            return {};
    return std::string(id);
}

}

std::filesystem::path instance_lock_path(std::filesystem::path const& data_dir) { return data_dir / "velm.lock"; }
std::filesystem::path instance_wake_path(std::filesystem::path const& data_dir) { return data_dir / "velm.wake"; }

namespace {

std::string quoted(std::filesystem::path const& path) { return "“" + path.string() + "”"; }

// Why the lock could not be had, and what the user can do, told from what
// stands at the two names now and from the system's error.
std::string refusal_text(std::filesystem::path const& data_dir, AppError const& error)
{
    std::filesystem::path const lock = instance_lock_path(data_dir);
    std::string reason, remedy;
    auto const remove_it = [&](std::filesystem::path const& path) { return "Hãy xóa " + quoted(path) + " rồi mở lại chương trình."; };
    // lstat looks at the name itself, so a symbolic link is reported as a link and not as its
    // target. st is filled only when lock_there is true, which is why each use tests that first.
    struct stat st;
    bool const lock_there = ::lstat(lock.c_str(), &st) == 0;
    struct stat folder;
    // stat follows links here: a data folder reached through a link to a directory passes. What
    // stands at the names is judged before the error number, because it tells the user exactly
    // what to remove.
    if (::stat(data_dir.c_str(), &folder) == 0 && !S_ISDIR(folder.st_mode)) {
        reason = quoted(data_dir) + " không phải là một thư mục";
        remedy = "Hãy xóa hoặc đổi tên " + quoted(data_dir) + " rồi mở lại chương trình.";
    } else if (lock_there && S_ISLNK(st.st_mode)) {
        reason = quoted(lock) + " là một liên kết tượng trưng, không phải tệp khóa của chương trình";
        remedy = remove_it(lock);
    } else if (lock_there && S_ISDIR(st.st_mode)) {
        reason = quoted(lock) + " là một thư mục, không phải tệp khóa của chương trình";
        remedy = remove_it(lock);
    } else if (lock_there && !S_ISREG(st.st_mode)) {
        reason = quoted(lock) + " không phải là một tệp thường";
        remedy = remove_it(lock);
    } else if (error.os_error == EACCES || error.os_error == EPERM) {
        // An existing lock file points to its own permissions; a missing one means it could not be
        // created, so the folder is named instead.
        reason = lock_there ? "không có quyền đọc và ghi " + quoted(lock) : "không có quyền ghi vào " + quoted(data_dir);
        remedy = "Hãy cho người dùng này quyền đọc và ghi ở đó (hoặc xóa " + quoted(lock) + ") rồi mở lại chương trình.";
    } else if (error.os_error == EROFS) {
        reason = quoted(data_dir) + " nằm trên một ổ chỉ cho đọc";
        remedy = "Hãy mở chương trình khi thư mục dữ liệu ở trên một ổ ghi được.";
    } else if (error.os_error == ENOSPC || error.os_error == EDQUOT) {
        reason = "ổ đĩa không còn dung lượng trống";
        remedy = "Hãy giải phóng dung lượng ổ đĩa rồi mở lại chương trình.";
    } else if (error.os_error == ENOLCK || error.os_error == EOPNOTSUPP || error.os_error == EINVAL) {
        reason = "hệ thống tệp chứa " + quoted(data_dir) + " không cho khóa tệp";
        remedy = "Hãy để thư mục dữ liệu trên một ổ của chính máy này.";
    } else {
        reason = "gặp lỗi hệ thống khi mở " + quoted(lock);
        remedy = "Hãy mở lại chương trình; nếu vẫn lỗi, hãy báo cho người hỗ trợ.";
    }
    return std::string(startup_messages::instance_lock_failed) + "không khóa được thư mục dữ liệu vì " + reason
        + ". Chương trình chỉ mở khi giữ được khóa này, để hai cửa sổ không cùng bán hàng trên một dữ liệu. " + remedy
        + " (Chi tiết: " + error.message + ")";
}

Result<std::optional<InstanceLock>> try_take_instance_lock(std::filesystem::path const& data_dir)
{
    // The folder has to exist before the lock file can be created in it.
    TRY(create_folders_synced(data_dir));
    FileDescriptor lock = TRY(open_lock_file(instance_lock_path(data_dir)));
    // A pipe or a device opened in its place would lock too, but it is not
    // the program's file: refused like a link or a folder.
    struct stat st;
    // Asks the open descriptor, not the path, so the file checked is the very one that gets locked
    // even if the name changes meanwhile.
    if (::fstat(lock.get(), &st) != 0)
        return app_error_from_io(std::error_code(errno, std::system_category()));
    if (!S_ISREG(st.st_mode))
        return internal("the lock file is not a regular file");
    // A lock held elsewhere is a normal outcome, returned as success with an empty optional, and
    // refusal_text is not involved.
    if (!TRY(try_lock_exclusive(lock)))
        return std::optional<InstanceLock>();
    // Only the holder listens. Without the pipe the window still opens; a
    // second start then tells the user instead.
    std::optional<FileDescriptor> wake;
    if (auto fifo = open_fifo_for_reading(instance_wake_path(data_dir)); !fifo.is_error())
        wake.emplace(fifo.release_value());
    return std::optional<InstanceLock>(InstanceLock{std::move(lock), std::move(wake)});
}

}

Result<std::optional<InstanceLock>> take_instance_lock(std::filesystem::path const& data_dir)
{
    auto taken = try_take_instance_lock(data_dir);
    if (taken.is_error()) {
        AppError const& error = taken.error();
        // Only the message is rewritten for the user; the system's error number is carried along
        // for the caller.
        return AppError{ErrorKind::Internal, refusal_text(data_dir, error), error.os_error};
    }
    return taken;
}

Result<bool> wake_running_instance(std::filesystem::path const& data_dir, std::string_view startup_id)
{
    // At most 256 characters plus the newline, 257 bytes, which is under the pipe's atomic write
    // size, so lines from two simultaneous starts cannot mix.
    std::string line = usable_startup_id(startup_id) + "\n";
    return write_to_open_fifo(instance_wake_path(data_dir), line);
}

// Drains what is waiting and returns one entry per line, an empty string for a request without a
// usable id. The descriptor must be non-blocking, or the loop would hang once the pipe is empty
// while a writer has it open.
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
        // Zero, meaning no writer is connected, ends the loop here too.
        break;  // EAGAIN: nothing more for now
    }
    // Each request is written whole in one write, so only whole lines arrive.
    std::vector<std::string> requests;
    size_t start = 0;
    // "a\n\n" gives "a" and then an empty entry; bytes after the last newline are dropped.
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        requests.push_back(usable_startup_id(std::string_view(bytes).substr(start, end - start)));
    return requests;
}

// Reads the decimal number after the last "_TIME": "host_TIME345" gives 345. Zero stands for no
// usable time, so an id ending in "_TIME0" looks the same as one without a mark.
uint32_t startup_id_time(std::string_view startup_id)
{
    size_t mark = startup_id.rfind("_TIME");
    if (mark == std::string_view::npos)
        return 0;
    std::string_view digits = startup_id.substr(mark + 5);
    uint32_t time = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    // No digits, a sign or a value above 4294967295 sets the error; "345x" parses but stops early,
    // which the end comparison catches.
    if (error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return time;
}
