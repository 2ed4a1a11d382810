/*
 * Measures the free space of the volume that holds a folder and refuses an update that needs more,
 * naming the shortfall.
 */
#include "db/connection.h"
#include "lib/message_template.h"
#include "update/update_commands.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <system_error>

Result<uint64_t> volume_free_space(std::filesystem::path const& folder)
{
    std::filesystem::path probe = folder;
    std::error_code error;
    // statvfs fails on a missing path, so a folder not yet made is measured at its nearest
    // existing parent.
    while (!std::filesystem::exists(probe, error) && probe.has_parent_path() && probe.parent_path() != probe)
        probe = probe.parent_path();
    struct statvfs info {};
    if (::statvfs(probe.c_str(), &info) != 0)
        return internal(update_messages::free_space_unreadable + std::error_code(errno, std::generic_category()).message());
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize; widening first
    // keeps the product in 64 bits.
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

Result<UpdatePreflight> check_free_space(std::filesystem::path const& folder, uint64_t required)
{
    uint64_t available = TRY(volume_free_space(folder));
    if (available < required) {
        constexpr uint64_t mebibyte = 1'048'576;
        uint64_t shortfall = required - available;
        // Rounds up: 1,048,577 bytes short is reported as 2, never too little.
        uint64_t whole = shortfall / mebibyte + (shortfall % mebibyte != 0 ? 1 : 0);
        return validation(fill_template(update_messages::free_space_short_template, {std::to_string(whole)}));
    }
    return UpdatePreflight{available, required};
}
