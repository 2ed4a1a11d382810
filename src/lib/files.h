// The small file layer under everything that keeps files beside the
// database: the update journal, product pictures, the backups and their
// restore, and the updater's copy of the new program. POSIX calls, each
// failure an AppError (the OS's text and error number through
// app_error_from_io), never an exception.
//
// Durability: a write is on the disk when write_file_synced returns; a new
// name, a rename or a removal is on the disk once its folder is synced, which
// replace_file_durably and remove_file_durably do themselves.
#pragma once

#include "lib/error.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

// An open file descriptor, closed on scope exit; a write path closes it
// explicitly (release()) to see the error.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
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

// The whole file.
Result<std::string> read_file(std::filesystem::path const& path);
// Whether the name exists (a dangling link counts); errors other than "not there" fail.
Result<bool> file_exists(std::filesystem::path const& path);
// Creates the file (or replaces it), writes every byte, fsyncs it and closes it.
// On failure a file this call created is removed again.
Result<void> write_file_synced(std::filesystem::path const& path, std::span<uint8_t const> bytes, ExistingFile existing);
Result<void> write_file_synced(std::filesystem::path const& path, std::string_view bytes, ExistingFile existing);
// fsync of the folder, so the names in it are durable.
Result<void> sync_folder(std::filesystem::path const& folder);
// Writes `<path>.tmp`, fsyncs it, renames it over `path` and fsyncs the
// folder: after a crash the file is whole, old or new.
Result<void> replace_file_durably(std::filesystem::path const& path, std::string_view bytes);
// Unlinks the file and fsyncs its folder; a file that is not there is fine.
Result<void> remove_file_durably(std::filesystem::path const& path);

// Data: 0644 less the umask, like every file beside the database.
// Program: exactly 0755, whatever the umask, for a new executable.
enum class CopiedFile { Data, Program };
// Copies `from` into the new file `to` (which must not exist) and fsyncs it;
// a partial copy is removed on failure. Durable once its folder is synced.
Result<void> copy_file_synced(std::filesystem::path const& from, std::filesystem::path const& to, CopiedFile kind = CopiedFile::Data);
// fsync of one existing file.
Result<void> sync_file(std::filesystem::path const& path);
// A second name for the file (link(2)); fails on a file system without hard links.
Result<void> link_file(std::filesystem::path const& existing, std::filesystem::path const& link);
// rename(2): replaces `to` atomically when it exists; durable once the
// folder is synced.
Result<void> rename_file(std::filesystem::path const& from, std::filesystem::path const& to);
// A removal whose failure is of no interest to the caller.
void remove_quietly(std::filesystem::path const& path);
