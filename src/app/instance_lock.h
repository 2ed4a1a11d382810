// One window per data folder. Two windows on one folder each hold the same
// open orders in memory and store them again on every edit, so an order
// completed in one comes back in the other and can be sold twice.
//
// The program takes an exclusive flock(2) on <data>/velm.lock before it opens
// its window and holds it until it ends. The kernel drops the lock when the
// process dies, however it dies, so a killed program never blocks the next
// start, and no stale file has to be judged. Beside it, <data>/velm.wake is a
// named pipe the running program reads: a second start writes one line into
// it (the desktop's start-up id, which may be empty) and the running window
// comes to the front.
//
// build/velm-cmd never takes the lock: beside a window it shares the
// database through SQLite's own locking, as every command does.
#pragma once

#include "lib/error.h"
#include "lib/files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The exit code of a start that found the program already open on its folder.
inline constexpr int already_open_exit_code = 3;
// The exit code of a start that could not have the lock: a start-up failure.
inline constexpr int instance_lock_failed_exit_code = 101;

struct InstanceLock {
    FileDescriptor lock;
    // The read end of the wake pipe; none when it could not be made (a file
    // system without named pipes): a second start then only tells the user.
    std::optional<FileDescriptor> wake;
};

std::filesystem::path instance_lock_path(std::filesystem::path const& data_dir);
std::filesystem::path instance_wake_path(std::filesystem::path const& data_dir);

// Makes the data folder when missing (synced into its parent) and takes the
// lock: the lock, or none when another process holds it. When the lock
// cannot be had for any other reason (something that is not a regular file
// in its place, no permission, a file system without locks) the error's
// message is the whole text for the user, in Vietnamese: what stands in the
// way and what to do, then the system's detail. The start stops with it:
// without the lock nothing keeps a second window off the same data.
// Nothing is made or changed in the lock file's place.
Result<std::optional<InstanceLock>> take_instance_lock(std::filesystem::path const& data_dir);

// Asks the program that holds the lock to bring its window to the front:
// false when it does not listen (still starting, or it has no wake pipe).
Result<bool> wake_running_instance(std::filesystem::path const& data_dir, std::string_view startup_id);

// The requests that have arrived on the wake pipe, each its start-up id
// (empty when the start had none). Never blocks.
std::vector<std::string> read_wake_requests(int wake_fd);

// The X server time an X11 start-up id ends with ("..._TIME<n>"); 0, which
// is "the current time" to GTK, when it has none.
uint32_t startup_id_time(std::string_view startup_id);
