// One window per data folder: the lock, its end with the process that held
// it, and the wake pipe a second start writes into.
#include "app/instance_lock.h"

#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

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
