/*
 * Copies, syncs, links and renames files through direct system calls, turning errno into an error
 * code at each failure. A new file is copied and synced under its own descriptor, and a failed
 * copy is removed again. Linking and renaming sync nothing themselves, so a caller that needs the
 * new name to be durable follows them with sync_path on the folder.
 */
#include "today/durable_files.h"

#include "lib/files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Must run before another call that can overwrite errno.
std::error_code last_error() { return {errno, std::system_category()}; }

std::error_code copy_contents(int in, int out)
{
    // copy_file_range lets the kernel (or the file system) copy without a
    // trip through user space; a file system that refuses it gets read/write.
    while (true) {
        // Null offsets advance both files' own positions, so the read/write loop below continues
        // where this one stopped.
        ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (copied == 0)
            return {};
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        return last_error();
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
            return last_error();
        }
        // write may accept only part of the buffer: with 1000 bytes read and 600 written, the next
        // turn writes the remaining 400.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out, buffer.get() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return last_error();
            }
            done += put;
        }
    }
}

}

std::error_code copy_file_synced(std::filesystem::path const& from, std::filesystem::path const& to)
{
    FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return last_error();
    // O_EXCL makes an existing target fail here, before the removal below could delete a file this
    // call did not create.
    FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.get() < 0)
        return last_error();
    std::error_code error = copy_contents(in.get(), out.get());
    if (!error && ::fsync(out.get()) != 0)
        error = last_error();
    // close(2) can report a write error that fsync did not.
    std::error_code closed = ::close(out.release()) == 0 ? std::error_code() : last_error();
    // The earliest failure is the one reported; a close error counts only when copy and sync
    // succeeded.
    if (!error)
        error = closed;
    if (error)
        remove_quietly(to);
    return error;
}

std::error_code sync_path(std::filesystem::path const& path)
{
    // Read-only access is enough for fsync and is the only mode in which a folder opens.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return last_error();
    if (::fsync(fd.get()) != 0)
        return last_error();
    return {};
}

std::error_code hard_link(std::filesystem::path const& existing, std::filesystem::path const& link)
{
    if (::link(existing.c_str(), link.c_str()) != 0)
        return last_error();
    return {};
}

std::error_code rename_over(std::filesystem::path const& from, std::filesystem::path const& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return last_error();
    return {};
}

void remove_quietly(std::filesystem::path const& path)
{
    // Passing an error code selects the overload that reports failure without throwing.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}
