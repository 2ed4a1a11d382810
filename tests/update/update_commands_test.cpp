// The four update commands as the page calls them: through the dispatcher
// in this process (the flag lives in memory), and one whole preparation
// through build/velm-cmd on a small tmpfs whose free space is known.
#include "app/dispatcher.h"
#include "update/journal.h"
#include "update/update_commands.h"

#include "support/db_helpers.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/tmpfs_mount.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace fs = std::filesystem;

namespace {

class UpdateCommandsTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    // 0.1.5 is the running version that the targets in these tests are measured against.
    AppHandle app{folder.path(), "0.1.5"};
    AppState state;
    // The same object that the commands work on, so the tests can watch its update_preparing flag
    // directly.
    std::shared_ptr<Database const> db;
    void SetUp() override
    {
        state.register_database(must(init_database(folder.path())));
        db = state.database();
    }
    CommandReply call(std::string_view name, std::string const& args = "{}")
    {
        return *dispatch_command({name, args}, state, app);
    }
    // The target is pasted into the JSON as it is, so it must not contain quotes or backslashes.
    CommandReply prepare(std::string_view target) { return call("update_prepare_install", R"({"targetVersion":")" + std::string(target) + "\"}"); }
    CommandReply mark_installing(std::string_view target) { return call("update_mark_installing", R"({"targetVersion":")" + std::string(target) + "\"}"); }
    CommandReply mark_failed(std::string_view target, std::string_view text)
    {
        // Built by the JSON library because the error text may hold line feeds and control
        // characters that need escaping.
        return call("update_mark_install_failed", nlohmann::json{{"targetVersion", target}, {"errorMessage", text}}.dump());
    }
    // Stands for any command that changes data: it is refused while an update is prepared and
    // works again afterwards.
    CommandReply save_unit() { return call("unit_create", R"({"name":"Thùng"})"); }
    fs::path journal_path() const { return folder.path() / "updates" / "update-journal.json"; }
    nlohmann::json journal_on_disk() const { return nlohmann::json::parse(read_file_bytes(journal_path())); }
};

// The library sorts the keys, which puts "code" before "message" as in the replies, so the texts
// can be compared directly.
std::string error_of(std::string_view code, std::string_view message)
{
    return nlohmann::json{{"code", code}, {"message", message}}.dump();
}

}  // namespace

TEST_F(UpdateCommandsTest, TargetMustBeANewerSemanticVersion)
{
    std::string const not_newer = error_of("VALIDATION_ERROR", update_messages::target_not_newer);
    std::string const malformed = error_of("VALIDATION_ERROR", "phiên bản cập nhật không đúng định dạng MAJOR.MINOR.PATCH.");
    struct Case {
        std::string target;
        std::string expected;  // empty: accepted
    };
    // A pre-release comes before its release: 0.1.5-beta is older than the running 0.1.5, while
    // 0.1.6-beta is newer. A build part makes 0.1.5+build.7 count as newer here. Leading zeros are
    // malformed, in the pre-release number too. "1.0.0-" has 6 characters, so 58 letters reach the
    // limit of 64 and 60 letters pass it.
    Case const cases[] = {
        {"0.1.5", not_newer},
        {"0.1.4", not_newer},
        {"0.1.5-beta", not_newer},
        {"0.0.99", not_newer},
        {"0.2", malformed},
        {"v0.2.0", malformed},
        {"0.2.0 ", malformed},
        {"01.2.0", malformed},
        {"0.2.0-", malformed},
        {"0.2.0-01", malformed},
        {"", malformed},
        {"1.0.0-" + std::string(60, 'a'), error_of("VALIDATION_ERROR", update_messages::target_version_too_long)},
        {"0.1.6-beta", ""},
        {"1.0.0", ""},
        {"0.1.5+build.7", ""},
        {"1.0.0-" + std::string(58, 'a'), ""},  // exactly 64 characters
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.target);
        CommandReply reply = prepare(c.target);
        if (c.expected.empty()) {
            EXPECT_TRUE(reply.ok) << reply.json;
            EXPECT_TRUE(db->update_preparing->load());
            // Releases the flag for the next case and records the attempt.
            EXPECT_TRUE(mark_failed(c.target, "").ok);
        } else {
            EXPECT_FALSE(reply.ok);
            EXPECT_EQ(reply.json, c.expected);
        }
        // Checked after both branches: a refused target must not leave the flag set, or the next
        // accepted one would be turned away as already preparing.
        EXPECT_FALSE(db->update_preparing->load());
    }
    // One row for each of the four accepted targets, written by mark_failed; the refusals record
    // nothing.
    EXPECT_EQ(count_rows(*db, "software_update_history"), 4);
}

TEST_F(UpdateCommandsTest, RunningVersionThatIsNotSemanticIsRefusedFirst)
{
    app.version = "0.1";
    // The target itself is well formed, so the message can only be about the running version,
    // which is checked first.
    CommandReply reply = prepare("0.2.0");
    EXPECT_EQ(reply.json, error_of("VALIDATION_ERROR", "phiên bản ứng dụng hiện tại không đúng định dạng MAJOR.MINOR.PATCH."));
}

TEST_F(UpdateCommandsTest, JournalPhasesFromPreparationToFailure)
{
    CommandReply prepared = prepare("0.2.0");
    ASSERT_TRUE(prepared.ok) << prepared.json;
    auto result = nlohmann::json::parse(prepared.json);
    EXPECT_EQ(result["backup"]["operation"], "before_update");
    EXPECT_EQ(result["backup"]["status"], "success");
    EXPECT_TRUE(fs::exists(result["backup"]["location"].get<std::string>()));
    EXPECT_TRUE(result["backup"]["fileName"].get<std::string>().starts_with("velm-truoc-cap-nhat-0.1.5-sang-0.2.0-"));
    // A reference into result, which the comparisons further down still use after the file has
    // changed.
    nlohmann::json const& journal = result["journal"];
    EXPECT_EQ(journal["phase"], "backup_verified");
    EXPECT_EQ(journal["sourceVersion"], "0.1.5");
    EXPECT_EQ(journal["targetVersion"], "0.2.0");
    EXPECT_EQ(journal["backupFile"], result["backup"]["location"]);
    EXPECT_EQ(journal["schemaVersion"], 9);
    EXPECT_EQ(journal["backupFormatVersion"], 1);
    // The text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(journal["operationId"].get<std::string>().size(), 36u);
    EXPECT_EQ(journal_on_disk(), journal);  // the file holds what the page was told
    // The file is indented while the reply is compact, so the comparison above is made on parsed
    // values and the layout is checked separately.
    EXPECT_TRUE(read_file_bytes(journal_path()).starts_with("{\n  \"operationId\": \""));

    // A second preparation is refused and leaves the first one's journal.
    EXPECT_EQ(prepare("0.3.0").json, error_of("CONFLICT", db_messages::update_already_preparing));
    // The refusal has to come before any write, or 0.3.0 would now stand in the journal of the
    // first preparation.
    EXPECT_EQ(journal_on_disk(), journal);

    // The guard blocks data-changing commands while prepared; reads answer.
    EXPECT_EQ(save_unit().json, error_of("CONFLICT", db_messages::update_in_progress));
    // A command that only reads passes the guard, so the page can go on showing data during the
    // update.
    EXPECT_TRUE(call("settings_get").ok);

    CommandReply installing = mark_installing("0.2.0");
    ASSERT_TRUE(installing.ok) << installing.json;
    EXPECT_EQ(nlohmann::json::parse(installing.json)["phase"], "install_requested");
    EXPECT_EQ(journal_on_disk()["phase"], "install_requested");
    // Marking moves the existing operation on and does not begin a new one.
    EXPECT_EQ(journal_on_disk()["operationId"], journal["operationId"]);
    // Marking requires the phase "backup_verified"; the first call has already moved on from it,
    // so a repeat is a conflict.
    EXPECT_EQ(mark_installing("0.2.0").json, error_of("CONFLICT", update_messages::backup_not_ready));
    EXPECT_TRUE(db->update_preparing->load());  // marking never touches the flag

    // The line feed and the control character are dropped and the outer blanks kept, in the
    // journal and in the history row alike.
    CommandReply failed = mark_failed("0.2.0", "  Lỗi\ncài\x01 đặt ");
    ASSERT_TRUE(failed.ok) << failed.json;
    EXPECT_EQ(journal_on_disk()["phase"], "failed");
    EXPECT_EQ(journal_on_disk()["errorMessage"], "  Lỗicài đặt ");
    // The backup path differs from run to run, so SQL compares it and the expected row only holds
    // the resulting 1.
    EXPECT_EQ(dump_rows(db->database_path, "SELECT source_version, target_version, status, backup_file = '"
                                               + journal["backupFile"].get<std::string>() + "', error_message FROM software_update_history"),
        std::vector<std::string>{"'0.1.5'|'0.2.0'|'failed'|1|'  Lỗicài đặt '"});
    // The same call was refused above; marking the failure has lifted the guard.
    EXPECT_TRUE(save_unit().ok);
}

TEST_F(UpdateCommandsTest, MarkingFailedClearsTheFlagOnEveryOutcome)
{
    struct Case {
        std::string_view label;
        // Runs between a successful preparation and the marking, to bring about the failure that
        // the row describes.
        std::function<void()> arrange;
        std::string expected_error;  // empty: success
    };
    Case const cases[] = {
        {"no journal", [this] { fs::remove_all(folder.path() / "updates"); },
            error_of("CONFLICT", update_messages::no_pending_update)},
        {"journal of another target", [] {}, error_of("CONFLICT", update_messages::pending_update_mismatch)},
        {"history row refused", [this] {
             // The trigger makes each insert into the history fail. Its text 'x' must not reach
             // the page, which gets the general message instead.
             exec_sql(*db, "CREATE TRIGGER refuse BEFORE INSERT ON software_update_history BEGIN SELECT RAISE(ABORT, 'x'); END");
         }, error_of("INTERNAL_ERROR", "Không thể xử lý yêu cầu. Vui lòng thử lại.")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        exec_sql(*db, "DROP TRIGGER IF EXISTS refuse");
        // This also proves that the row before really cleared the flag, since a preparation is
        // refused while it is set.
        ASSERT_TRUE(prepare("0.2.0").ok);
        c.arrange();
        // 0.2.1 would be a valid target in itself; it is refused only because 0.2.0 was prepared.
        std::string target = c.label == std::string_view("journal of another target") ? "0.2.1" : "0.2.0";
        CommandReply reply = mark_failed(target, "");
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.json, c.expected_error);
        // The flag must fall even when marking fails, or the user could save nothing more in this
        // process.
        EXPECT_FALSE(db->update_preparing->load());
    }
    // The refused history row came after the journal was written.
    EXPECT_EQ(journal_on_disk()["phase"], "failed");
    // The last row passed an empty text, which is replaced by the default message.
    EXPECT_EQ(journal_on_disk()["errorMessage"], update_messages::install_failed_default);
}

TEST_F(UpdateCommandsTest, MarkingNeedsAMatchingJournal)
{
    // Nothing has been prepared yet, so there is no journal to mark.
    EXPECT_EQ(mark_installing("0.2.0").json, error_of("CONFLICT", update_messages::no_pending_update));
    ASSERT_TRUE(prepare("0.2.0").ok);
    // The target must be the prepared one in full: 0.2.0-rc.1 does not pass for 0.2.0 although the
    // three numbers agree.
    EXPECT_EQ(mark_installing("0.2.0-rc.1").json, error_of("CONFLICT", update_messages::pending_update_mismatch));
}

// A tmpfs of a known size as the data folder: the free space that the
// commands see is the file system's, to the byte. Without root it is
// mounted in a user namespace (support/tmpfs_mount.h).
class UpdateFreeSpaceTest : public ::testing::Test {
protected:
    TempDataFolder home;
    fs::path mount_point = home.path() / "xdg";
    // The order of these members matters: each needs the one above it, and the mount is destroyed
    // first, while the folder that holds its mount point still exists.
    TmpfsMount tmpfs {mount_point, "200m"};
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so nothing is measured on the ordinary
        // disk by mistake.
        if (!tmpfs.mounted())
            GTEST_SKIP() << tmpfs.refusal() << ": free-space tests skipped";
    }
};

TEST_F(UpdateFreeSpaceTest, PreflightAndPreparationMeasureTheVolume)
{
    // XDG_DATA_HOME puts the program's data on the small volume, while HOME stays outside it.
    std::vector<std::string> environment{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + mount_point.string(), "TZ=Asia/Ho_Chi_Minh"};
    // All five commands go to one process, because the flag would be lost between two. The
    // preparation sets it, so the first unit_create is refused; marking the failure clears it, so
    // the second one works.
    DriverRun run = run_velm_cmd(environment,
        "update_preflight_download {}\n"
        "update_prepare_install {\"targetVersion\":\"0.2.0\"}\n"
        "unit_create {\"name\":\"Thùng\"}\n"
        "update_mark_install_failed {\"targetVersion\":\"0.2.0\",\"errorMessage\":\"\"}\n"
        "unit_create {\"name\":\"Thùng\"}\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // One reply line for each command; the checks by index below depend on this count.
    ASSERT_EQ(lines.size(), 5u) << run.out;
    // 200 MiB hold twice the small database plus 128 MiB, but not 512 MiB:
    // the shortfall is a little over 312 MiB (the database takes some).
    EXPECT_TRUE(lines[0].starts_with("err {\"code\":\"VALIDATION_ERROR\",\"message\":\"Không đủ dung lượng trống để cập nhật. Cần thêm ít nhất 31"))
        << lines[0];
    EXPECT_TRUE(lines[1].starts_with("ok {\"backup\":")) << lines[1];
    EXPECT_EQ(lines[2], "err " + error_of("CONFLICT", db_messages::update_in_progress));
    EXPECT_TRUE(lines[3].starts_with("ok {\"operationId\":")) << lines[3];
    EXPECT_EQ(lines[4], "ok \"Thùng\"");
}

TEST_F(UpdateFreeSpaceTest, ShortfallIsRoundedUpToWholeMebibytes)
{
    // Nothing writes to the tmpfs here, so its free space stands still.
    uint64_t const free_bytes = must(volume_free_space(mount_point));
    // A new tmpfs has its whole size free: 200 × 1,048,576 = 209,715,200 bytes. The shortfalls
    // below are exact only because of this.
    EXPECT_EQ(free_bytes, 200ull * 1'048'576);
    struct Case {
        uint64_t shortfall;
        std::string_view shown;
    };
    // One byte short already shows as 1, exactly one mebibyte stays 1, and one byte more becomes
    // 2. Rounding down would tell the user to free too little.
    constexpr Case cases[] = {{1, "1"}, {1'048'576, "1"}, {1'048'577, "2"}, {300ull * 1'048'576, "300"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.shortfall);
        // Asks for exactly the shortfall more than there is.
        auto result = check_free_space(mount_point, free_bytes + c.shortfall);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().kind, ErrorKind::Validation);
        EXPECT_EQ(result.error().message, "Không đủ dung lượng trống để cập nhật. Cần thêm ít nhất " + std::string(c.shown) + " MB.");
    }
    // Needing just as much as is free is enough: the limit itself passes.
    UpdatePreflight enough = must(check_free_space(mount_point / "not" / "yet", free_bytes));  // its nearest existing folder
    EXPECT_EQ(enough.available_bytes, free_bytes);
    EXPECT_EQ(enough.required_bytes, free_bytes);
}

TEST(UpdateReplies, RecordsInTheirMemberOrderAndTheJournalNeverFailsTheReply)
{
    // The two values differ, so members swapped in the reply would be noticed.
    EXPECT_EQ(must(value_to_json(UpdatePreflight {1073741824, 536870912})),
              R"({"availableBytes":1073741824,"requiredBytes":536870912})");

    UpdateJournal journal {"op", "0.1.5", "0.1.6", "backup_verified", "/b/before.sqlite3", 9, 1, 1765000000, ""};
    // The inner braces fill the backup record and the journal follows, which is also their order
    // in the reply.
    UpdatePreparation preparation {{3, "before.sqlite3", "/b/before.sqlite3", "success", "before_update", "", "t"}, journal};
    EXPECT_EQ(must(value_to_json(preparation)),
              R"({"backup":{"id":3,"fileName":"before.sqlite3","location":"/b/before.sqlite3","status":"success",)"
              R"("operation":"before_update","errorMessage":"","createdAt":"t"},"journal":{"operationId":"op",)"
              R"("sourceVersion":"0.1.5","targetVersion":"0.1.6","phase":"backup_verified","backupFile":"/b/before.sqlite3",)"
              R"("schemaVersion":9,"backupFormatVersion":1,"updatedAtEpoch":1765000000,"errorMessage":""}})");

    // A journal edited outside the program may hold bytes that are not UTF-8:
    // the reply still answers, with U+FFFD in their place.
    journal.error_message = "bad \xFF byte";
    std::string reply = must(value_to_json(journal));
    // EF BF BD is U+FFFD in UTF-8. Only this part is searched for, so the text around the bad byte
    // must be intact as well.
    EXPECT_NE(reply.find("\"errorMessage\":\"bad \xEF\xBF\xBD byte\""), std::string::npos) << reply;
}
