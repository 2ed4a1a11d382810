// One window per data folder: the lock, its end with the process that held
// it, and the wake pipe a second start writes into.
#include "app/instance_lock.h"

#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

std::optional<InstanceLock> take(fs::path const& data_dir) { return must(take_instance_lock(data_dir)); }

TEST(InstanceLock, OneHolderPerDataFolder)
{
    TempDataFolder home;
    fs::path data = home.path() / "com.orvan.velm";  // a first start: made here
    auto first = take(data);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(first->wake.has_value());
    EXPECT_FALSE(take(data).has_value());
    EXPECT_TRUE(take(home.path() / "another").has_value()) << "another data folder has a lock of its own";
    first.reset();
    EXPECT_TRUE(take(data).has_value()) << "free again once its holder let go";
}

// The lock is the kernel's, held by an open file: a holder killed with
// SIGKILL leaves nothing that blocks the next start, and the pipe it left
// behind answers that nobody listens.
TEST(InstanceLock, HolderKilledLeavesTheFolderFree)
{
    TempDataFolder home;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        auto lock = take_instance_lock(home.path());
        char taken = !lock.is_error() && lock.value() ? 'y' : 'n';
        (void)!::write(ready[1], &taken, 1);
        while (true)
            ::pause();
    }
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(taken, 'y');

    EXPECT_FALSE(take(home.path()).has_value());
    EXPECT_TRUE(must(wake_running_instance(home.path(), ""))) << "the holder's pipe takes a request";

    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_TRUE(fs::exists(instance_wake_path(home.path())));
    EXPECT_FALSE(must(wake_running_instance(home.path(), ""))) << "nobody reads the pipe left behind";
    auto next = take(home.path());
    ASSERT_TRUE(next.has_value());
    ASSERT_TRUE(next->wake.has_value());
    EXPECT_TRUE(read_wake_requests(next->wake->get()).empty()) << "nothing of the dead holder's requests";
}

TEST(InstanceLock, SecondStartsReachTheHolder)
{
    TempDataFolder home;
    EXPECT_FALSE(must(wake_running_instance(home.path(), ""))) << "no program open: no pipe";
    // Anything in the pipe's place is replaced by the holder.
    std::ofstream(instance_wake_path(home.path())) << "not a pipe";
    EXPECT_FALSE(must(wake_running_instance(home.path(), "")));

    auto lock = take(home.path());
    ASSERT_TRUE(lock.has_value() && lock->wake.has_value());
    int const fd = lock->wake->get();
    EXPECT_TRUE(read_wake_requests(fd).empty()) << "never waits";
    std::string_view const ids[] = {"launcher-1234-host-velm-0_TIME56789", "", "two\nlines", "blank inside", std::string_view("nul\0", 4)};
    for (std::string_view id : ids)
        EXPECT_TRUE(must(wake_running_instance(home.path(), id)));
    std::vector<std::string> const expected = {"launcher-1234-host-velm-0_TIME56789", "", "", "", ""};
    EXPECT_EQ(read_wake_requests(fd), expected) << "an id that is not printable ASCII without blanks is not passed on";
    EXPECT_TRUE(read_wake_requests(fd).empty());
}

// Whatever stands in the lock file's place, when the lock cannot be had the
// start is refused with a text that says why and what to do, and nothing in
// the folder is made or changed: a start that went on would open a second
// window on the same data (two windows sell the same open orders twice).
struct LockRefused {
    std::string message;
    bool wake_made = false;
};

LockRefused refused_start(fs::path const& data_dir)
{
    auto taken = take_instance_lock(data_dir);
    EXPECT_TRUE(taken.is_error()) << "the lock was taken";
    if (!taken.is_error())
        return {};
    return {taken.error().message, fs::exists(fs::symlink_status(instance_wake_path(data_dir)))};
}

std::string read_all(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(InstanceLock, ASymlinkInTheLockFilesPlaceStopsTheStart)
{
    TempDataFolder home;
    fs::path data = home.path() / "com.orvan.velm";
    fs::create_directories(data);
    fs::path outside = home.path() / "outside.txt";
    std::ofstream(outside) << "not the program's";
    fs::create_symlink(outside, instance_lock_path(data));

    LockRefused refused = refused_start(data);
    EXPECT_NE(refused.message.find("liên kết tượng trưng"), std::string::npos) << refused.message;
    EXPECT_NE(refused.message.find(instance_lock_path(data).string()), std::string::npos) << "names the file: " << refused.message;
    EXPECT_NE(refused.message.find("Hãy xóa"), std::string::npos) << "says what to do: " << refused.message;
    EXPECT_FALSE(refused.wake_made) << "nothing is made beside it";
    EXPECT_TRUE(fs::is_symlink(instance_lock_path(data)));
    EXPECT_EQ(read_all(outside), "not the program's");

    // A link to nowhere: its target is not made either.
    fs::remove(instance_lock_path(data));
    fs::create_symlink(home.path() / "nowhere", instance_lock_path(data));
    refused = refused_start(data);
    EXPECT_NE(refused.message.find("liên kết tượng trưng"), std::string::npos) << refused.message;
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.path() / "nowhere")));
}

TEST(InstanceLock, AFolderInTheLockFilesPlaceStopsTheStart)
{
    TempDataFolder home;
    fs::create_directories(instance_lock_path(home.path()) / "inside");

    LockRefused refused = refused_start(home.path());
    EXPECT_NE(refused.message.find("là một thư mục"), std::string::npos) << refused.message;
    EXPECT_NE(refused.message.find(instance_lock_path(home.path()).string()), std::string::npos) << refused.message;
    EXPECT_NE(refused.message.find("Hãy xóa"), std::string::npos) << refused.message;
    EXPECT_FALSE(refused.wake_made);
    EXPECT_TRUE(fs::is_directory(instance_lock_path(home.path()) / "inside"));
}

// A named pipe (or any file that is not a regular one) is not the program's lock.
TEST(InstanceLock, APipeInTheLockFilesPlaceStopsTheStart)
{
    TempDataFolder home;
    ASSERT_EQ(::mkfifo(instance_lock_path(home.path()).c_str(), 0600), 0);
    LockRefused refused = refused_start(home.path());
    EXPECT_NE(refused.message.find("không phải là một tệp thường"), std::string::npos) << refused.message;
    EXPECT_FALSE(refused.wake_made);
}

// In a child process that is not root (root reads every file): the lock's
// refusal text, or "taken" when it was taken.
std::string refusal_as_another_user(fs::path const& data_dir)
{
    int out[2];
    if (::pipe(out) != 0)
        return "pipe failed";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        auto taken = take_instance_lock(data_dir);
        std::string text = taken.is_error() ? taken.error().message : "taken";
        (void)!::write(out[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child could not run as another user";
    return text;
}

TEST(InstanceLock, ALockFileThatCannotBeOpenedStopsTheStart)
{
    TempDataFolder home;
    fs::path data = home.path() / "com.orvan.velm";
    fs::create_directories(data);
    // The folders open to anyone, the lock file to no one but its owner.
    fs::permissions(home.path(), fs::perms::all, fs::perm_options::replace);
    fs::permissions(data, fs::perms::all, fs::perm_options::replace);
    std::ofstream(instance_lock_path(data)) << "";
    fs::permissions(instance_lock_path(data), fs::perms::none, fs::perm_options::replace);
    ASSERT_EQ(refusal_as_another_user(home.path() / "free"), "taken") << "another user can take a lock of its own here";

    std::string message = refusal_as_another_user(data);
    EXPECT_NE(message.find("không có quyền"), std::string::npos) << message;
    EXPECT_NE(message.find(instance_lock_path(data).string()), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(fs::symlink_status(instance_wake_path(data)))) << "nothing is made beside it";
}

// The lock file a killed program leaves behind, whatever it holds, is only a
// file: the next start takes the lock on it.
TEST(InstanceLock, ALeftLockFileNeverBlocks)
{
    TempDataFolder home;
    std::ofstream(instance_lock_path(home.path())) << "12345\n";
    auto lock = take(home.path());
    EXPECT_TRUE(lock.has_value());
}

// The beside-the-window driver never takes the lock.
TEST(InstanceLock, HeadlessDriverRunsBesideTheHolder)
{
    TempDataFolder home;
    auto lock = take(home.path() / "com.orvan.velm");
    ASSERT_TRUE(lock.has_value());
    DriverRun run = run_velm_cmd({"XDG_DATA_HOME=" + home.path().string()}, "", {"units_list"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("ok [")) << run.out;
    EXPECT_FALSE(take(home.path() / "com.orvan.velm").has_value()) << "still held";
}

TEST(InstanceLock, StartupIdTime)
{
    struct Case {
        std::string_view id;
        uint32_t time;
    };
    constexpr Case cases[] = {
        {"launcher-1234-host-velm-0_TIME56789", 56789},
        {"_TIME1", 1},
        {"a_TIME1_TIME2", 2},
        {"", 0},
        {"no-time-here", 0},
        {"x_TIME", 0},
        {"x_TIME12ab", 0},
        {"x_TIME4294967296", 0},  // beyond 32 bits
    };
    for (auto const& [id, time] : cases)
        EXPECT_EQ(startup_id_time(id), time) << id;
}

}
