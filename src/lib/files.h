// The small file layer under everything that keeps files beside the
// database: the update journal, product pictures, the backups and their
// restore, and the updater's downloads and copy of the new program. The
// only code above src/lib that opens, renames or removes a file by its name
// goes through here. POSIX calls, each failure an AppError (the OS's text
// and error number through app_error_from_io), never an exception.
//
// Durability: a write is on the disk when write_file_synced returns; a new
// name, a rename or a removal is on the disk once its folder is synced, which
// remove_file_durably and create_folders_synced do themselves.
#pragma once

#include "lib/error.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>
#include <unistd.h>

// What follows the path when a file is refused for its kind or its size.
namespace file_messages {
inline constexpr std::string_view not_regular = "không phải là tệp thông thường (một thư mục, đường ống hay thiết bị nằm ở chỗ của tệp)";
inline constexpr std::string_view link_refused = "là một liên kết tới nơi khác, không phải tệp thông thường";
inline constexpr std::string_view too_large = "tệp lớn hơn giới hạn cho phép";
}

// An open file descriptor, closed on scope exit; a write path closes it
// explicitly (release()) to see the error.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

enum class ExistingFile { Replace, Refuse };  // Refuse: O_EXCL, a name taken is an error

enum class FinalLink { Follow, Refuse };  // Refuse: O_NOFOLLOW, a symbolic link is an error

// Every read of a file beside the database opens a regular file only: the
// open is non-blocking (a named pipe in its place would otherwise wait for
// a writer for ever, and with it the window), then fstat must say regular
// and, where a limit is given, no larger than it. Anything else is refused
// with a Vietnamese text naming the path. A link as the final component is
// refused with FinalLink::Refuse.
inline constexpr uint64_t no_size_limit = UINT64_MAX;
struct RegularFile {
    FileDescriptor file;  // blocking again once it is known to be regular
    uint64_t size = 0;    // as fstat said at the open
};
Result<RegularFile> open_regular_file(std::filesystem::path const& path, FinalLink link, uint64_t max_bytes = no_size_limit);
// open_regular_file without a size limit, close-on-exec.
Result<FileDescriptor> open_for_reading(std::filesystem::path const& path, FinalLink link = FinalLink::Follow);
// A new file (O_EXCL: a name taken is an error) open for writing, close-on-exec,
// with `permissions` less the umask.
Result<FileDescriptor> create_new_file(std::filesystem::path const& path, mode_t permissions);
// The whole file (a regular one, at most `max_bytes`: a file that grows
// past the limit while it is read is refused too).
Result<std::string> read_file(std::filesystem::path const& path);
Result<std::string> read_file(std::filesystem::path const& path, uint64_t max_bytes, FinalLink link = FinalLink::Follow);
// Its first `size` bytes, or all of a shorter file.
Result<std::string> read_file_prefix(std::filesystem::path const& path, size_t size);
// Whether the name exists (a dangling link counts); errors other than "not there" fail.
Result<bool> file_exists(std::filesystem::path const& path);
// Creates the file (or replaces it), writes every byte, fsyncs it and closes it.
// On failure a file this call created is removed again. The name must be a
// regular file or nothing: a link, a pipe or a folder there is refused.
Result<void> write_file_synced(std::filesystem::path const& path, std::span<uint8_t const> bytes, ExistingFile existing);
Result<void> write_file_synced(std::filesystem::path const& path, std::string_view bytes, ExistingFile existing);
// fsync of the folder, so the names in it are durable.
Result<void> sync_folder(std::filesystem::path const& folder);
// Unlinks the file and fsyncs its folder; a file that is not there is fine.
Result<void> remove_file_durably(std::filesystem::path const& path);

// Data: 0644 less the umask, like every file beside the database.
// Program: exactly 0755, whatever the umask, for a new executable.
enum class CopiedFile { Data, Program };
// Copies `from` (a regular file) into the new file `to` (which must not exist) and fsyncs it;
// a partial copy is removed on failure. Durable once its folder is synced.
Result<void> copy_file_synced(std::filesystem::path const& from, std::filesystem::path const& to, CopiedFile kind = CopiedFile::Data);
// fsync of one existing file.
Result<void> sync_file(std::filesystem::path const& path);
// A second name for the file (link(2)); fails on a file system without hard links.
Result<void> link_file(std::filesystem::path const& existing, std::filesystem::path const& link);
// rename(2): replaces `to` atomically when it exists; durable once the
// folder is synced.
Result<void> rename_file(std::filesystem::path const& from, std::filesystem::path const& to);
// Removes a file (or an empty folder): true when it was there, false when
// not; durable once the folder is synced.
Result<bool> remove_file(std::filesystem::path const& path);
// A removal whose failure is of no interest to the caller: whether it removed.
bool remove_quietly(std::filesystem::path const& path);

// Makes the folder and its missing parents; each one made is synced into its
// parent, so a power cut after the call returns keeps them all. A folder
// that exists is no error; a file in its place is.
Result<void> create_folders_synced(std::filesystem::path const& folder);

// A lock file, created when missing, open read-write and close-on-exec: no
// program started from ours (WebKit's processes) inherits the lock.
Result<FileDescriptor> open_lock_file(std::filesystem::path const& path);
// flock(2), exclusive, without waiting: true when taken, false when another
// open of the file holds it. The kernel drops the lock with the last
// descriptor of this open, so a process that dies, however, releases it.
Result<bool> try_lock_exclusive(FileDescriptor const& file);

// A named pipe at `path` (made when missing; another kind of file there is
// replaced), open for reading, non-blocking and close-on-exec. It is opened
// read-write so that it never reads as ended while no writer has it open.
Result<FileDescriptor> open_fifo_for_reading(std::filesystem::path const& path);
// Writes `bytes` (at most PIPE_BUF, so they arrive in one piece) into the
// named pipe when a process has it open for reading: false when none has,
// when nothing is there, or when the reader's pipe is full.
Result<bool> write_to_open_fifo(std::filesystem::path const& path, std::string_view bytes);
