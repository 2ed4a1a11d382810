// File operations that survive a crash or a power cut: data is on the disk
// before the name that makes it count is. Each answers the system's error
// code, so that the caller can name the reason (a full disk among others).
#pragma once

#include <filesystem>
#include <system_error>

// Copies `from` into a new file `to` (which must not exist) and syncs it.
// A partial copy is removed on failure.
std::error_code copy_file_synced(std::filesystem::path const& from, std::filesystem::path const& to);

// fsync of an existing file, or of a folder (which makes renames and new
// names in it durable).
std::error_code sync_path(std::filesystem::path const& path);

// A second name for the file; fails on a file system without hard links.
std::error_code hard_link(std::filesystem::path const& existing, std::filesystem::path const& link);

// rename(2): replaces `to` atomically when it exists.
std::error_code rename_over(std::filesystem::path const& from, std::filesystem::path const& to);

// A removal whose failure is of no interest to the caller.
void remove_quietly(std::filesystem::path const& path);
