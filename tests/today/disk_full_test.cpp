// A full disk, on a small tmpfs as the data folder: a backup and a restore
// give their clear messages, leave the live data as it was and no partial
// file; a refused write and a refused start name the full disk; the reads
// still answer, in a program started before and in a new start. Without
// root the tmpfs is mounted in a user namespace (support/tmpfs_mount.h);
// skipped, saying why, where neither is allowed.
#include "app/startup.h"
#include "contract/reply.h"
#include "db/migrations.h"
#include "lib/error.h"
#include "products/catalogue_commands.h"
#include "sales/sales_commands.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"
#include "support/tmpfs_mount.h"
#include "support/velm_cmd.h"
#include "today/backup_commands.h"
#include "today/backup_files.h"
#include "today/today_commands.h"
#include "today/today_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> temporary_files(fs::path const& root)
{
    std::vector<std::string> found;
    for (auto const& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

constexpr char const* checkout_line =
    R"(sale_checkout {"input":{"customerName":"","customerPhone":"","note":"","paymentMethod":"cash","cashReceived":50000,)"
    R"("items":[{"productId":1,"quantity":2,"unitPrice":4000}]}})";

CheckoutInput cash_checkout() { return {std::nullopt, "", "", "", "cash", 50000, {{1, 2, 4000}}}; }

std::string disk_full_reply() { return R"({"code":"INTERNAL_ERROR","message":")" + std::string(disk_full_reply_message) + "\"}"; }

}

class DiskFullTest : public ::testing::Test {
protected:
    TempDataFolder home;
    fs::path mount_point = home.path() / "xdg";
    fs::path data = mount_point / "com.orvan.velm";
    fs::path filler = mount_point / "filler";
    // Room for the file, its kept log (up to about 4 MiB) and a backup.
    TmpfsMount tmpfs {mount_point, "16m"};
    Database db;  // closed before the tmpfs goes

    void SetUp() override
    {
        if (!tmpfs.mounted())
            GTEST_SKIP() << tmpfs.refusal() << ": disk-full tests skipped";
        db = must(init_database(data));
    }

    // Leaves about `bytes` free on the tmpfs.
    void leave_free(uint64_t bytes)
    {
        fs::remove(filler);
        struct statvfs info {};
        ASSERT_EQ(::statvfs(mount_point.c_str(), &info), 0);
        uint64_t available = uint64_t(info.f_bavail) * info.f_frsize;
        ASSERT_GT(available, bytes);
        std::ofstream out(filler, std::ios::binary);
        std::string block(1 << 16, 'f');
        for (uint64_t left = available - bytes; left > 0;) {
            size_t n = size_t(std::min<uint64_t>(left, block.size()));
            out.write(block.data(), std::streamsize(n));
            left -= n;
        }
    }

    void set_marker(std::string const& text) { exec_sql(db, "UPDATE app_settings SET store_name = '" + text + "'"); }
    std::string marker() const { return query_text(db.database_path, "SELECT store_name FROM app_settings"); }
};

TEST_F(DiskFullTest, ABackupThatDoesNotFitSaysSoAndLeavesNoFile)
{
    set_marker("giữ nguyên");
    auto backups_before = std::distance(fs::directory_iterator(db.backups_dir), fs::directory_iterator());
    leave_free(48 << 10);
    testing::internal::CaptureStderr();
    auto failed = create_backup(db, BackupOperation::Backup, std::nullopt);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error(), validation(backup_messages::backup_write_failed));
    EXPECT_NE(err.find("(the disk is full)"), std::string::npos) << err;
    EXPECT_EQ(std::distance(fs::directory_iterator(db.backups_dir), fs::directory_iterator()), backups_before);
    EXPECT_EQ(temporary_files(mount_point), std::vector<std::string> {});
    fs::remove(filler);
    EXPECT_EQ(marker(), "giữ nguyên");
}

TEST_F(DiskFullTest, ARestoreWhoseCopyDoesNotFitKeepsTheLiveData)
{
    // A large backup, then a small live file: the safety copy fits, the working copy does not.
    exec_sql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                 "INSERT INTO expenses(amount, category, description) SELECT i, 'other', printf('%.500c', 'x') FROM n");
    int64_t chosen = must(create_backup(db, BackupOperation::Backup, std::nullopt)).id;
    exec_sql(db, "DELETE FROM expenses");
    exec_sql(db, "VACUUM");
    set_marker("giữ nguyên");
    exec_sql(db, "PRAGMA wal_checkpoint(TRUNCATE)");  // the restore's own checkpoint frees no room then
    leave_free(1536 << 10);  // above the 1 MiB under which connections are read-only

    auto refused = backup_restore(db, {chosen, "PHỤC HỒI"});
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error(), validation("Không thể chuẩn bị dữ liệu phục hồi: ổ đĩa không còn đủ dung lượng."));
    EXPECT_EQ(temporary_files(mount_point), std::vector<std::string> {});
    fs::remove(filler);
    EXPECT_EQ(marker(), "giữ nguyên");
    EXPECT_EQ(count_rows(db, "expenses"), 0);
}

TEST_F(DiskFullTest, AWriteRefusedForSpaceTellsThePage)
{
    leave_free(0);
    auto refused = today_expense_create(db, {1000, "rent", "thuê"});
    ASSERT_TRUE(refused.is_error());
    EXPECT_TRUE(is_disk_full(refused.error())) << refused.error().message;
    testing::internal::CaptureStderr();
    std::string reply = app_error_to_reply(refused.error());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reply, R"({"code":"INTERNAL_ERROR","message":")" + std::string(disk_full_reply_message) + "\"}");
    EXPECT_NE(err.find("(the disk is full)"), std::string::npos) << err;
    fs::remove(filler);
    EXPECT_EQ(count_rows(db, "expenses"), 0);
}

// What a shopkeeper still needs on a full disk: the day's figures and the
// lists, in the window started before the disk filled (its commands open
// and close their connections as always) and in a new start; a sale is
// refused with the full-disk message and writes nothing.
TEST_F(DiskFullTest, ReadsAnswerOnAFullDiskAndACheckoutSaysTheDiskIsFull)
{
    int64_t const stock = query_int(db, "SELECT stock FROM products WHERE id = 1");
    leave_free(0);

    EXPECT_FALSE(products_list(db).is_error());
    auto backups = backups_list(db);
    EXPECT_FALSE(backups.is_error()) << backups.error().message;
    auto dashboard = today_dashboard(db);
    EXPECT_FALSE(dashboard.is_error()) << dashboard.error().message;
    auto refused = sale_checkout(db, cash_checkout());
    ASSERT_TRUE(refused.is_error());
    testing::internal::CaptureStderr();
    EXPECT_EQ(app_error_to_reply(refused.error()), disk_full_reply());
    testing::internal::GetCapturedStderr();

    DriverRun run = run_velm_cmd({"HOME=" + home.path().string(), "XDG_DATA_HOME=" + mount_point.string()},
        std::string("products_list {}\nbackups_list {}\ntoday_dashboard {}\n") + checkout_line + "\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> replies;
    for (size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
        replies.push_back(run.out.substr(start, end - start));
    ASSERT_EQ(replies.size(), 4u) << run.out << run.err;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(replies[i].starts_with("ok ")) << replies[i];
    EXPECT_EQ(replies[3], "err " + disk_full_reply());

    fs::remove(filler);
    EXPECT_EQ(count_rows(db, "sales_orders"), 0);
    EXPECT_EQ(query_int(db, "SELECT stock FROM products WHERE id = 1"), stock);
}

// A start that has to write stops with the full-disk message and exit code
// 101: a file that needs a migration, or side files that some other tool
// removed, so that SQLite has to make and grow them again.
TEST_F(DiskFullTest, AStartThatMustWriteOnAFullDiskSaysTheDiskIsFull)
{
    struct Case {
        char const* what;
        void (*prepare)(Database const&);
    } const cases[] = {
        {"a file of schema version 8",
         [](Database const& db) {
             for (char const* suffix : {"", "-wal", "-shm"})
                 fs::remove(db.database_path.string() + suffix);
             must(migrate_database_to(db.database_path, 8));
         }},
        {"no side files",
         [](Database const& db) {
             exec_sql(db, "PRAGMA wal_checkpoint(TRUNCATE)");  // the log is empty, so it can go
             for (char const* suffix : {"-wal", "-shm"})
                 fs::remove(db.database_path.string() + suffix);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(filler);
        c.prepare(db);
        leave_free(0);
        DriverRun run = run_velm_cmd({"HOME=" + home.path().string(), "XDG_DATA_HOME=" + mount_point.string()}, "backups_list\n");
        fs::remove(filler);
        EXPECT_EQ(run.exit_code, 101);
        EXPECT_NE(run.err.find(std::string(startup_messages::setup_database_failed) + startup_messages::setup_disk_full), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("(the disk is full)"), std::string::npos) << run.err;
        must(migrate_database(db.database_path));  // the next case starts from a sound file
    }
}

// ext4 in a loop-mounted image, which only root can mount. A full ext4
// lets a growing "-shm" be written and then raises SIGBUS when its mapped
// page is touched: the reads must not grow it.
class DiskFullExt4Test : public ::testing::Test {
protected:
    TempDataFolder home;
    fs::path image = home.path() / "ext4.img";
    fs::path mount_point = home.path() / "xdg";
    fs::path data = mount_point / "com.orvan.velm";
    bool mounted = false;

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting an ext4 image needs root: skipped";
        fs::create_directories(mount_point);
        std::string const make = "truncate -s 32M '" + image.string() + "' && mkfs.ext4 -q -F '" + image.string() + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            GTEST_SKIP() << "mkfs.ext4 failed: skipped";
        std::string const mount = "mount -o loop '" + image.string() + "' '" + mount_point.string() + "' 2>/dev/null";
        if (std::system(mount.c_str()) != 0)
            GTEST_SKIP() << "no loop device to mount the image on: skipped";
        mounted = true;
    }

    void TearDown() override
    {
        if (mounted)
            (void)std::system(("umount '" + mount_point.string() + "'").c_str());
    }

    void fill()
    {
        std::ofstream out(mount_point / "filler", std::ios::binary);
        std::string const block(1 << 16, 'f');
        while (out.write(block.data(), std::streamsize(block.size())))
            ;
        out.close();
        ::sync();
    }
};

TEST_F(DiskFullExt4Test, ReadsAnswerAndNothingIsMappedThatCannotBeWritten)
{
    Database db = must(init_database(data));
    fill();
    for (int read = 0; read < 5; ++read) {
        auto listed = products_list(db);
        EXPECT_FALSE(listed.is_error()) << listed.error().message;
        auto dashboard = today_dashboard(db);
        EXPECT_FALSE(dashboard.is_error()) << dashboard.error().message;
    }
    auto refused = sale_checkout(db, cash_checkout());
    ASSERT_TRUE(refused.is_error());
    EXPECT_TRUE(is_disk_full(refused.error())) << refused.error().message;
}
