/*
 * Holds two maps keyed by device and inode, one of folder entries and one of file contents, filled
 * from the tree at construction and left unchanged afterwards. A rebuild copies both, replays the
 * child's log over the copies in order, then walks down from the root's inode and writes what it
 * can reach. The child must be started with the environment given here, or no log appears and the
 * baseline is what gets rebuilt.
 */
#include "support/power_cut.h"

#include "support/file_bytes.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::pair<uint64_t, uint64_t> inode_of(fs::path const& path)
{
    // lstat does not follow a symlink, so a link is known by its own inode, as in the recorder's
    // listings.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path.string());
    return {uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

}

// m_root is declared before m_root_inode, so it is set by the time inode_of reads it; `root`
// itself has been moved from.
PowerCutRecording::PowerCutRecording(fs::path root) : m_root(std::move(root)), m_root_inode(inode_of(m_root))
{
    std::string pattern = (fs::temp_directory_path() / "velm-syncs-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_records = pattern;
    take_baseline(m_root);
}

PowerCutRecording::~PowerCutRecording()
{
    std::error_code ignored;
    fs::remove_all(m_records, ignored);
}

void PowerCutRecording::take_baseline(fs::path const& folder)
{
    // The reference outlives the recursion below, which adds to the same map: std::map never moves
    // its elements.
    Listing& listing = m_baseline_listings[inode_of(folder)];
    for (auto const& item : fs::directory_iterator(folder)) {
        auto status = item.symlink_status();
        char kind = fs::is_directory(status) ? 'd' : fs::is_regular_file(status) ? 'f' : 'o';
        Inode inode = inode_of(item.path());
        listing[item.path().filename().string()] = Entry{kind, inode};
        if (kind == 'd')
            take_baseline(item.path());
        else if (kind == 'f')
            m_baseline_contents[inode] = read_file_bytes(item.path());
    }
}

std::vector<std::string> PowerCutRecording::environment() const
{
    // The sanitizer build's runtime wants to be the first library loaded;
    // the recorder before it is harmless (it is built without them).
    return {"LD_PRELOAD=" VELM_SYNC_RECORDER_PATH, "VELM_SYNC_RECORD=" + m_records.string(),
        "ASAN_OPTIONS=verify_asan_link_order=0"};
}

void PowerCutRecording::rebuild(fs::path const& target) const
{
    auto listings = m_baseline_listings;
    auto contents = m_baseline_contents;
    std::ifstream log(m_records / "log");
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        char kind = 0;
        Inode inode;
        std::string copy;
        fields >> kind >> inode.first >> inode.second >> copy;
        if (kind == 'F') {
            contents[inode] = read_file_bytes(m_records / copy);
            continue;
        }
        // A folder record replaces the whole listing. If the baseline held a and b, and b was
        // renamed to c before the sync, the result is a and c, and c keeps b's content because the
        // inode is the same.
        Listing listing;
        std::ifstream entries(m_records / copy);
        std::string entry_line;
        while (std::getline(entries, entry_line)) {
            std::istringstream entry_fields(entry_line);
            Entry entry{};
            entry_fields >> entry.kind >> entry.inode.first >> entry.inode.second;
            // Names may hold spaces, so the rest of the line is taken whole rather than with >>,
            // which would stop at the first one.
            entry_fields.get();  // the blank before the name
            std::string name;
            std::getline(entry_fields, name);
            listing[name] = entry;
        }
        listings[inode] = std::move(listing);  // the folder's last sync wins
    }
    std::set<Inode> seen;
    rebuild_folder(m_root_inode, target, listings, contents, seen);
}

void PowerCutRecording::rebuild_folder(Inode folder, fs::path const& target, std::map<Inode, Listing> const& listings,
    std::map<Inode, std::string> const& contents, std::set<Inode>& seen) const
{
    // A moved folder can stand in two listings when only its new parent was synced. The first path
    // reached gets its entries; the other stays an empty folder.
    if (!seen.insert(folder).second)
        return;
    auto listing = listings.find(folder);
    if (listing == listings.end())
        return;  // a new folder never synced: none of its names reached the disk
    for (auto const& [name, entry] : listing->second) {
        fs::path path = target / name;
        // Entries of kind 'o', symlinks among them, are not rebuilt.
        if (entry.kind == 'd') {
            fs::create_directory(path);
            rebuild_folder(entry.inode, path, listings, contents, seen);
        } else if (entry.kind == 'f') {
            // A name on the disk whose content was never synced: nothing of it.
            auto content = contents.find(entry.inode);
            write_file_bytes(path, content == contents.end() ? std::string() : content->second);
        }
    }
}
