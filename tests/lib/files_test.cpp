// The file layer's copy and names: what the restore and the updater rely on
// when they put a whole file beside the database or the program.
#include "lib/files.h"

#include "support/fifo_unblocker.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Byte i is i * 7919 mod 251, starting 0, 138, 25. The pattern repeats after 251 bytes, a prime,
// so a block of a power-of-two size that is lost, doubled or swapped with its neighbour shifts the
// pattern and shows in a comparison.
std::string pattern_bytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) % 251);
    return bytes;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. If stat fails,
// the zeroed struct gives 0 and the test is marked failed.
mode_t permissions(fs::path const& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Sets the process's umask for the scope.
class Umask {
public:
    // umask sets the new mask and returns the old one in the same call. The mask belongs to the
    // whole process, so the destructor must put it back for later tests, also when an assertion
    // leaves the test early.
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

}

TEST(CopyFileSynced, CopiesEveryByteAndNeverOverwrites)
{
    TempDataFolder folder;
    std::string const bytes = pattern_bytes(3 * 1024 * 1024 + 17);  // past one read buffer
    must(write_file_synced(folder.path() / "from", bytes, ExistingFile::Refuse));
    must(copy_file_synced(folder.path() / "from", folder.path() / "to"));
    EXPECT_EQ(must(read_file(folder.path() / "to")), bytes);

    // The refusal has to leave the existing file's content alone, not just report EEXIST.
    must(write_file_synced(folder.path() / "taken", std::string_view("keep"), ExistingFile::Refuse));
    auto refused = copy_file_synced(folder.path() / "from", folder.path() / "taken");
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().os_error, EEXIST);
    EXPECT_EQ(must(read_file(folder.path() / "taken")), "keep");

    // A missing source must not leave an empty target behind.
    auto missing = copy_file_synced(folder.path() / "absent", folder.path() / "new");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().os_error, ENOENT);
    EXPECT_FALSE(must(file_exists(folder.path() / "new")));
}

TEST(CopyFileSynced, AProgramIsExecutableWhateverTheUmaskAndDataKeepsIt)
{
    TempDataFolder folder;
    must(write_file_synced(folder.path() / "from", std::string_view("#!/bin/sh\n"), ExistingFile::Refuse));
    // Under 077 a file created with 0755 would end as 0700, so the expected 0755 shows that the
    // program's mode does not depend on the umask. The source is written before the mask changes.
    Umask strict(077);
    must(copy_file_synced(folder.path() / "from", folder.path() / "program", CopiedFile::Program));
    must(copy_file_synced(folder.path() / "from", folder.path() / "data"));
    EXPECT_EQ(permissions(folder.path() / "program"), mode_t(0755));
    EXPECT_EQ(permissions(folder.path() / "data"), mode_t(0600));
}

TEST(CopyFileSynced, AStoppedCopyLeavesNothingBehind)
{
    // A file size limit stands in for a disk that fills during the copy.
    TempDataFolder folder;
    // Written before the limit is lowered, since its 2 MiB would not fit under 512 KiB either.
    must(write_file_synced(folder.path() / "from", pattern_bytes(2 * 1024 * 1024), ExistingFile::Refuse));
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once ignored, the
    // write fails with EFBIG instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // Lowering just the soft limit lets the process raise it again without privileges.
    small.rlim_cur = 512 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto copied = copy_file_synced(folder.path() / "from", folder.path() / "to");
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    // Limit and handler are both restored before the first assertion, because a failing ASSERT
    // returns at once and would leave them to later tests.
    std::signal(SIGXFSZ, old_handler);

    ASSERT_TRUE(copied.is_error());
    EXPECT_EQ(copied.error().os_error, EFBIG);
    EXPECT_FALSE(must(file_exists(folder.path() / "to")));
}

TEST(FileNames, LinkAndRenameAnswerTheSystemsReason)
{
    TempDataFolder folder;
    fs::path const file = folder.path() / "file";
    must(write_file_synced(file, std::string_view("one"), ExistingFile::Refuse));
    // A hard link: both names lead to one file, so the rename below replaces what "file" names
    // while "second" still reads "one".
    must(link_file(file, folder.path() / "second"));
    EXPECT_EQ(must(read_file(folder.path() / "second")), "one");
    auto taken = link_file(file, folder.path() / "second");
    ASSERT_TRUE(taken.is_error());
    EXPECT_EQ(taken.error().os_error, EEXIST);

    must(write_file_synced(folder.path() / "new", std::string_view("two"), ExistingFile::Refuse));
    must(rename_file(folder.path() / "new", file));
    EXPECT_EQ(must(read_file(file)), "two");
    EXPECT_EQ(must(read_file(folder.path() / "second")), "one");  // the old file keeps its second name
    // The first rename used up the name "new", so the same call now has no source.
    auto gone = rename_file(folder.path() / "new", file);
    ASSERT_TRUE(gone.is_error());
    EXPECT_EQ(gone.error().os_error, ENOENT);
    must(sync_file(file));
    must(sync_folder(folder.path()));
}

// A pipe, a link and a size limit: each read and write of a name beside the
// database takes a regular file only, and never waits on a pipe.
TEST(Files, ReadsAndWritesTakeRegularFilesOnly)
{
    TempDataFolder folder;
    fs::path const outside = folder.path() / "outside";
    std::ofstream(outside) << "keep";
    fs::path const name = folder.path() / "name";
    {
        FifoUnblocker pipe(name);
        EXPECT_TRUE(read_file(name).is_error());
        EXPECT_TRUE(read_file_prefix(name, 100).is_error());
        EXPECT_TRUE(copy_file_synced(name, folder.path() / "copy").is_error());
        EXPECT_TRUE(write_file_synced(name, std::string_view("x"), ExistingFile::Replace).is_error());
    }
    // The name must be free before the link is made, as create_symlink fails on an existing one.
    fs::remove(name);
    fs::create_symlink(outside, name);
    // Replace must not write through the link; the read of "outside" below proves its target
    // unchanged.
    EXPECT_TRUE(write_file_synced(name, std::string_view("changed"), ExistingFile::Replace).is_error());
    EXPECT_TRUE(read_file(name, 100, FinalLink::Refuse).is_error());
    EXPECT_EQ(must(read_file(outside)), "keep");
    // The file holds four bytes. A limit of 3 refuses it whole instead of cutting it, and a limit
    // of 4 accepts it, so the limit is inclusive.
    EXPECT_TRUE(read_file(outside, 3).is_error());
    EXPECT_EQ(must(read_file(outside, 4)), "keep");
}
