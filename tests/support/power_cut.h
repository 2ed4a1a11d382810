// What a power cut would leave of a folder tree after a child process ran:
// only what was synced survives. A file keeps its content as of its last
// fsync or fdatasync; a folder keeps the entries it had at its last fsync; a
// name survives only while every folder above it does. What was there before
// the recording began counts as on the disk already.
//
// The child runs with tests/support/sync_recorder.c preloaded, which copies
// each synced file and lists each synced folder as the call returns; files
// and folders are followed by inode, so a rename is seen as what it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class PowerCutRecording {
public:
    // Takes the tree under `root` as it stands as the state on the disk.
    // Make it before this process opens a database under `root`: reading a
    // file and closing it drops every POSIX lock the process holds on it,
    // SQLite's included.
    explicit PowerCutRecording(std::filesystem::path root);
    ~PowerCutRecording();
    PowerCutRecording(PowerCutRecording const&) = delete;
    PowerCutRecording& operator=(PowerCutRecording const&) = delete;

    // The entries ("NAME=value") that make a child record its syncs.
    std::vector<std::string> environment() const;

    // Writes into the empty folder `target` the tree a power cut at this
    // moment would leave of `root`.
    void rebuild(std::filesystem::path const& target) const;

private:
    using Inode = std::pair<uint64_t, uint64_t>;  // device, inode
    struct Entry {
        char kind;  // 'd' folder, 'f' file, 'o' anything else
        Inode inode;
    };
    using Listing = std::map<std::string, Entry>;

    void take_baseline(std::filesystem::path const& folder);
    void rebuild_folder(Inode folder, std::filesystem::path const& target, std::map<Inode, Listing> const& listings,
        std::map<Inode, std::string> const& contents, std::set<Inode>& seen) const;

    std::filesystem::path m_root;
    std::filesystem::path m_records;
    Inode m_root_inode;
    std::map<Inode, Listing> m_baseline_listings;
    std::map<Inode, std::string> m_baseline_contents;
};
