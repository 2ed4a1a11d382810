/*
 * Wraps the system's file calls so that a failed one comes back as an AppError, mostly built from
 * errno. Readers go through open_regular_file, which opens without waiting, checks the opened
 * descriptor and then makes it blocking again. Durability has two halves: syncing a file secures
 * its contents, syncing its folder secures its name. write_file_synced, copy_file_synced,
 * link_file and rename_file leave the folder to the caller, who follows them with sync_folder
 * where the name must survive a power cut. The lock and named pipe functions at the end let
 * processes coordinate without waiting for each other.
 */
#include "lib/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Reads errno, so it must be called straight after the failed call, before anything else can
// overwrite it.
AppError os_error() { return app_error_from_io(std::error_code(errno, std::system_category())); }

// write may take fewer bytes than asked, so the loop goes on from where it stopped. A signal that
// interrupts it before any byte is written just repeats the call.
Result<void> write_all(int fd, char const* data, size_t size)
{
    size_t written = 0;
    while (written < size) {
        ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return os_error();
        }
        // No progress and no errno: reported as an I/O error, since trying again could loop
        // forever.
        if (n == 0)
            return app_error_from_io(std::make_error_code(std::errc::io_error));
        written += static_cast<size_t>(n);
    }
    return {};
}

// close(2) can report a write error that fsync did not.
Result<void> sync_and_close(FileDescriptor& file)
{
    if (::fsync(file.get()) != 0)
        return os_error();
    // release gives up ownership before the close, so the number is not closed a second time, when
    // it may already belong to another file. This holds for a failed close too.
    if (::close(file.release()) != 0)
        return os_error();
    return {};
}

// On success the descriptor is closed and must not be used again.
Result<void> write_all_and_sync(FileDescriptor& file, char const* data, size_t size)
{
    TRY(write_all(file.get(), data, size));
    return sync_and_close(file);
}

// Copies from the current position of both descriptors up to the end of the input. Syncing is left
// to the caller.
Result<void> copy_contents(int in, int out)
{
    // copy_file_range lets the kernel (or the file system) copy without a
    // trip through user space; a file system that refuses it gets read/write.
    while (true) {
        // Null offsets make the kernel move both file positions. If a later call is refused, the
        // read/write loop therefore continues where this one stopped instead of starting over. One
        // call copies at most 1 GiB, hence the loop.
        ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (copied == 0)
            return {};
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        // These mean that this pair of files cannot be copied this way, for instance across file
        // systems; another errno is a real failure.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        return os_error();
    }
    static constexpr size_t buffer_size = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[buffer_size]);
    while (true) {
        ssize_t got = ::read(in, buffer.get(), buffer_size);
        if (got == 0)
            return {};
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return os_error();
        }
        TRY(write_all(out, buffer.get(), size_t(got)));
    }
}

AppError refusal(std::filesystem::path const& path, std::string_view why)
{
    return internal(path.string() + ": " + std::string(why));
}

// The open's own errno, a link refused by O_NOFOLLOW named as such.
AppError open_error(std::filesystem::path const& path)
{
    // With O_NOFOLLOW a symbolic link as the last part of the path fails with ELOOP.
    if (errno == ELOOP)
        return refusal(path, file_messages::link_refused);
    return os_error();
}

// fstat of a file just opened with O_NONBLOCK: regular, else refused; then
// blocking again, as every reader of it expects.
Result<uint64_t> regular_size(FileDescriptor const& file, std::filesystem::path const& path)
{
    // Asks the descriptor, not the path, so the answer is about the very file that will be read or
    // written even if the name is replaced meanwhile.
    struct stat st;
    if (::fstat(file.get(), &st) != 0)
        return os_error();
    if (!S_ISREG(st.st_mode))
        return refusal(path, file_messages::not_regular);
    // Clears the one flag and keeps the others as they are.
    int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return os_error();
    return static_cast<uint64_t>(st.st_size);
}

AppError too_large(std::filesystem::path const& path) { return refusal(path, file_messages::too_large); }

}

// The size returned is that at the time of opening; the file may still grow or shrink, so a reader
// must not take it as the number of bytes it will get.
Result<RegularFile> open_regular_file(std::filesystem::path const& path, FinalLink link, uint64_t max_bytes)
{
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer; regular_size then
    // refuses the pipe. O_CLOEXEC keeps the descriptor out of programs started later.
    int const flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link == FinalLink::Refuse ? O_NOFOLLOW : 0);
    FileDescriptor file(::open(path.c_str(), flags));
    if (file.get() < 0)
        return open_error(path);
    uint64_t size = TRY(regular_size(file, path));
    if (size > max_bytes)
        return too_large(path);
    return RegularFile{std::move(file), size};
}

Result<FileDescriptor> open_for_reading(std::filesystem::path const& path, FinalLink link)
{
    RegularFile opened = TRY(open_regular_file(path, link));
    return std::move(opened.file);
}

// O_EXCL makes the check and the creation one step: an existing name, even a dangling link, fails
// with EEXIST. The process's umask may take bits away from the permissions.
Result<FileDescriptor> create_new_file(std::filesystem::path const& path, mode_t permissions)
{
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions));
    if (file.get() < 0)
        return os_error();
    return file;
}

Result<std::string> read_file(std::filesystem::path const& path) { return read_file(path, no_size_limit); }

// Reads until end of file rather than trusting the size from the open, and applies max_bytes a
// second time while reading.
Result<std::string> read_file(std::filesystem::path const& path, uint64_t max_bytes, FinalLink link)
{
    RegularFile opened = TRY(open_regular_file(path, link, max_bytes));
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(opened.file.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return os_error();
        }
        if (n == 0)
            return bytes;
        // bytes never exceeds max_bytes, so the subtraction cannot wrap. With a limit of 100 and
        // 100 bytes held, one more byte is greater than 0 and is refused.
        if (static_cast<uint64_t>(n) > max_bytes - bytes.size())  // grown since the open
            return too_large(path);
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// A shorter file is no error: asked for 16 bytes of a 10-byte file, it returns 10. The caller
// checks the length.
Result<std::string> read_file_prefix(std::filesystem::path const& path, size_t size)
{
    FileDescriptor file = TRY(open_for_reading(path));
    std::string bytes(size, '\0');
    size_t filled = 0;
    while (filled < size) {
        ssize_t n = ::read(file.get(), bytes.data() + filled, size - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return os_error();
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

Result<bool> file_exists(std::filesystem::path const& path)
{
    // lstat looks at the name itself, so a link whose target is gone still counts as existing.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    // ENOTDIR means a parent in the path is not a folder, so nothing can be there. Other failures,
    // such as a folder that may not be searched, leave the question open and are returned as
    // errors.
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    return os_error();
}

// Writes in place, not through a temporary file. When an existing file is being replaced, its old
// contents are gone from the open on, and a failed write leaves what was written so far.
Result<void> write_file_synced(std::filesystem::path const& path, std::string_view bytes, ExistingFile existing)
{
    // O_NONBLOCK: a named pipe without a reader fails the open at once
    // (ENXIO) instead of waiting; O_TRUNC does not apply to one.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (existing == ExistingFile::Refuse ? O_EXCL : O_TRUNC);
    FileDescriptor file(::open(path.c_str(), flags, 0644));
    if (file.get() < 0)
        return open_error(path);
    // The outcome is held here instead of returned at once, so that each failure after the open
    // passes the clean-up below.
    Result<void> written;
    if (auto regular = regular_size(file, path); regular.is_error())
        written = regular.release_error();
    else
        written = write_all_and_sync(file, bytes.data(), bytes.size());
    if (written.is_error() && existing == ExistingFile::Refuse)
        ::unlink(path.c_str());  // ours alone: O_EXCL created it
    return written;
}

Result<void> write_file_synced(std::filesystem::path const& path, std::span<uint8_t const> bytes, ExistingFile existing)
{
    return write_file_synced(path, std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()), existing);
}

Result<void> sync_folder(std::filesystem::path const& folder)
{
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return os_error();
    if (::fsync(dir.get()) != 0)
        return os_error();
    return {};
}

Result<void> remove_file_durably(std::filesystem::path const& path)
{
    // A file already gone is fine, but the folder is still synced: an earlier removal may not have
    // reached the disk yet.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return os_error();
    return sync_folder(path.parent_path());
}

// Refuses an existing target. After a failure no partial copy is left under the new name, as long
// as the unlink succeeds.
Result<void> copy_file_synced(std::filesystem::path const& from, std::filesystem::path const& to, CopiedFile kind)
{
    FileDescriptor in = TRY(open_for_reading(from));
    mode_t const mode = kind == CopiedFile::Program ? 0755 : 0644;
    FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (out.get() < 0)
        return os_error();
    auto copied = copy_contents(in.get(), out.get());
    // The umask may have taken bits from the mode given to open; a program gets exactly 0755. This
    // comes before the sync, which closes the descriptor.
    if (!copied.is_error() && kind == CopiedFile::Program && ::fchmod(out.get(), mode) != 0)
        copied = os_error();
    if (!copied.is_error())
        copied = sync_and_close(out);
    if (copied.is_error())
        ::unlink(to.c_str());  // ours alone: O_EXCL created it
    return copied;
}

// A descriptor opened for reading is enough: fsync flushes the file's data whoever wrote it.
Result<void> sync_file(std::filesystem::path const& path)
{
    FileDescriptor file = TRY(open_for_reading(path));
    if (::fsync(file.get()) != 0)
        return os_error();
    return {};
}

// Fails with EEXIST if the new name is taken, so unlike a rename it cannot replace a file.
Result<void> link_file(std::filesystem::path const& existing, std::filesystem::path const& link)
{
    if (::link(existing.c_str(), link.c_str()) != 0)
        return os_error();
    return {};
}

// Replaces an existing target file in one step: others see the old file or the new one, not a gap.
// Both paths must lie on the same file system, else it fails with EXDEV.
Result<void> rename_file(std::filesystem::path const& from, std::filesystem::path const& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return os_error();
    return {};
}

// False means there was nothing to remove. An empty folder is removed as well.
Result<bool> remove_file(std::filesystem::path const& path)
{
    std::error_code error;
    bool removed = std::filesystem::remove(path, error);
    if (error)
        return app_error_from_io(error);
    return removed;
}

// False stands for both a missing file and a failed removal; for callers to whom the difference
// does not matter.
bool remove_quietly(std::filesystem::path const& path)
{
    std::error_code ignored;
    return std::filesystem::remove(path, ignored);
}

// For a/b/c where just a exists, missing holds a/b/c and a/b. They are made in reverse order, then
// a/b/c, a/b and a are synced. When no level is missing, nothing is synced.
Result<void> create_folders_synced(std::filesystem::path const& folder)
{
    std::filesystem::path target = folder.lexically_normal();
    if (!target.has_filename())
        target = target.parent_path();  // "a/b/" names "a/b"
    // The levels that are missing, innermost first.
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path level = target; !level.empty(); level = level.parent_path()) {
        struct stat st;
        // stat follows links, so a link to a folder is accepted as a level.
        if (::stat(level.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return app_error_from_io(std::make_error_code(std::errc::not_a_directory));
            break;
        }
        if (errno != ENOENT)
            return os_error();
        missing.push_back(level);
        // The root is its own parent; without this the loop would not end. A relative path ends
        // with the empty path instead.
        if (level == level.parent_path())
            break;
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level)
        if (::mkdir(level->c_str(), 0755) != 0 && errno != EEXIST)  // EEXIST: another process made it meanwhile
            return os_error();
    if (missing.empty())
        return {};
    // The innermost folder, then each new name in its parent, inside out:
    // syncing a parent makes the name of its new child durable.
    TRY(sync_folder(missing.front()));
    for (auto const& level : missing) {
        std::filesystem::path parent = level.parent_path();
        TRY(sync_folder(parent.empty() ? std::filesystem::path(".") : parent));
    }
    return {};
}

// Creates the file if needed and leaves any contents alone. The descriptor carries the lock, so
// the caller keeps it open for as long as the lock is to hold.
Result<FileDescriptor> open_lock_file(std::filesystem::path const& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (file.get() < 0)
        return os_error();
    return file;
}

// False means another open of the file holds the lock. The lock is advisory: it holds back just
// those who also call flock. The system drops it when the descriptor and its duplicates are
// closed, also when the process dies.
Result<bool> try_lock_exclusive(FileDescriptor const& file)
{
    while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return false;
        return os_error();
    }
    return true;
}

Result<FileDescriptor> open_fifo_for_reading(std::filesystem::path const& path)
{
    struct stat st;
    // Something else under the name, a link included, is removed to make room; an existing pipe is
    // kept and used again.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISFIFO(st.st_mode) && ::unlink(path.c_str()) != 0)
        return os_error();
    if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
        return os_error();
    // O_RDWR although it is for reading: on Linux this open succeeds without a writer, and since
    // the process itself counts as one, the reader does not see end of file each time a sender
    // closes.
    FileDescriptor fifo(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (fifo.get() < 0)
        return os_error();
    if (::fstat(fifo.get(), &st) != 0)
        return os_error();
    if (!S_ISFIFO(st.st_mode))  // replaced between the two calls
        return app_error_from_io(std::make_error_code(std::errc::invalid_argument));
    return fifo;
}

// True when the whole message went into the pipe, which does not mean that it was read. False when
// it could not be delivered now: no pipe, no reader or a full pipe. Other failures are errors.
Result<bool> write_to_open_fifo(std::filesystem::path const& path, std::string_view bytes)
{
    // Up to PIPE_BUF bytes are written as one piece, so messages of several senders do not mix and
    // a full pipe takes all or nothing.
    if (bytes.size() > PIPE_BUF)
        return app_error_from_io(std::make_error_code(std::errc::message_size));
    // O_NONBLOCK: the open fails with ENXIO at once when no reader has the
    // pipe, instead of waiting for one; a regular file in its place is refused.
    FileDescriptor fifo(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (fifo.get() < 0) {
        if (errno == ENXIO || errno == ENOENT)
            return false;
        return os_error();
    }
    struct stat st;
    if (::fstat(fifo.get(), &st) != 0)
        return os_error();
    if (!S_ISFIFO(st.st_mode))
        return false;
    // Should the reader close the pipe between the open and the write, the
    // write raises SIGPIPE, which would end this process: it is held back
    // for the write and a raised one is taken off again.
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    // Changes the mask of this thread alone, which is where a SIGPIPE from its own write arrives.
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    ssize_t n;
    do
        n = ::write(fifo.get(), bytes.data(), bytes.size());
    while (n < 0 && errno == EINTR);
    // Kept at once, since the signal calls below may change errno.
    int const write_error = errno;
    // If the caller had SIGPIPE blocked already, a pending one is left to the caller. Otherwise it
    // is taken off before the old mask returns, as unblocking it would deliver it. The zero
    // timeout keeps this from waiting.
    if (n < 0 && write_error == EPIPE && !sigismember(&previous, SIGPIPE)) {
        timespec no_wait{};
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (n >= 0)
        return size_t(n) == bytes.size();
    if (write_error == EAGAIN || write_error == EPIPE)
        return false;
    return app_error_from_io(std::error_code(write_error, std::system_category()));
}
