/*
 * Checks how the update journal is kept on disk and read back. A write goes through a temporary
 * file, keeps the previous readable journal as a .bak copy and then puts the new text in place; a
 * read takes the journal if it parses to its last byte and otherwise the copy. No files at all
 * means no journal, while a damaged file without a readable partner is an error. JournalTest works
 * on real files; the other tests give text straight to the parser, the serializer and
 * clamp_error_message.
 */
#include "update/journal.h"

#include "support/file_bytes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>


namespace fs = std::filesystem;

namespace {

// The tests change single fields of this record, mostly the phase, which then tells which write a
// later read has answered from.
UpdateJournal sample_journal()
{
    return UpdateJournal{
        .operation_id = "0b8f0d3e-6c1a-4b8e-9a55-1f2e3d4c5b6a",
        .source_version = "0.1.5",
        .target_version = "0.1.6",
        .phase = "install_requested",
        .backup_file = "/data/backups/before_update.sqlite3",
        .schema_version = 9,
        .backup_format_version = 1,
        .updated_at_epoch = 1765000000,
        .error_message = "",
    };
}

class JournalTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    // The three names are spelled out here and not taken from the code under test, so renaming a
    // file there fails these tests.
    fs::path journal_path() const { return folder.path() / "updates" / "update-journal.json"; }
    fs::path backup_path() const { return folder.path() / "updates" / "update-journal.json.bak"; }
    fs::path temp_path() const { return folder.path() / "updates" / "update-journal.json.tmp"; }
};

}  // namespace

TEST_F(JournalTest, FirstWriteCreatesTheFolderAndNoBackupCopy)
{
    must(write_update_journal(folder.path(), sample_journal()));
    EXPECT_TRUE(fs::exists(journal_path()));
    // There was nothing to keep before the first write, so no copy appears, and the temporary file
    // is gone once the write is done.
    EXPECT_FALSE(fs::exists(backup_path()));
    EXPECT_FALSE(fs::exists(temp_path()));
    // Compared byte for byte: two blanks of indent, the keys in field order and no line feed at
    // the end.
    EXPECT_EQ(read_file_bytes(journal_path()),
        "{\n"
        "  \"operationId\": \"0b8f0d3e-6c1a-4b8e-9a55-1f2e3d4c5b6a\",\n"
        "  \"sourceVersion\": \"0.1.5\",\n"
        "  \"targetVersion\": \"0.1.6\",\n"
        "  \"phase\": \"install_requested\",\n"
        "  \"backupFile\": \"/data/backups/before_update.sqlite3\",\n"
        "  \"schemaVersion\": 9,\n"
        "  \"backupFormatVersion\": 1,\n"
        "  \"updatedAtEpoch\": 1765000000,\n"
        "  \"errorMessage\": \"\"\n"
        "}");
    EXPECT_EQ(must(read_update_journal(folder.path())), sample_journal());
}

TEST_F(JournalTest, NoFilesReadsAsNone)
{
    // The call succeeds with an empty optional, so callers can tell "no update" from a journal
    // that cannot be read.
    EXPECT_FALSE(must(read_update_journal(folder.path())).has_value());
}

TEST_F(JournalTest, SecondWriteKeepsThePreviousContentAsBackupCopy)
{
    must(write_update_journal(folder.path(), sample_journal()));
    std::string first = read_file_bytes(journal_path());
    UpdateJournal next = sample_journal();
    next.phase = "failed";
    // The quotes, the line feed and the backslash all need escaping in JSON and must come back
    // unchanged.
    next.error_message = "Lỗi \"trình cài\"\n\\ xong";
    must(write_update_journal(folder.path(), next));
    // The copy has the same bytes as the earlier journal; it is not written anew from parsed
    // values.
    EXPECT_EQ(read_file_bytes(backup_path()), first);
    EXPECT_EQ(must(read_update_journal(folder.path())), next);
}

TEST_F(JournalTest, DamagedJournalFallsBackAndTheNextWriteKeepsTheBackupCopy)
{
    must(write_update_journal(folder.path(), sample_journal()));
    UpdateJournal second = sample_journal();
    second.phase = "migrating";
    must(write_update_journal(folder.path(), second));
    std::string backup_before = read_file_bytes(backup_path());
    std::string whole = read_file_bytes(journal_path());
    // Half of the text lacks the closing brace and cannot be parsed, as after a write that was cut
    // short.
    write_file_bytes(journal_path(), whole.substr(0, whole.size() / 2));  // torn

    // The copy still holds the first write, so the phase falls back from "migrating" to
    // "install_requested".
    EXPECT_EQ(must(read_update_journal(folder.path())), sample_journal());

    UpdateJournal third = sample_journal();
    third.phase = "successful";
    must(write_update_journal(folder.path(), third));
    // A damaged journal must not replace the good copy: if this write were then interrupted,
    // neither file would be readable.
    EXPECT_EQ(read_file_bytes(backup_path()), backup_before);
    EXPECT_EQ(must(read_update_journal(folder.path())), third);
}

TEST_F(JournalTest, JunkAfterTheValueMakesTheJournalUnreadable)
{
    UpdateJournal previous = sample_journal();
    previous.phase = "backup_verified";
    must(write_update_journal(folder.path(), previous));
    // This second write moves "backup_verified" into the copy, so the phase shows which file has
    // answered.
    must(write_update_journal(folder.path(), sample_journal()));
    std::string const whole = read_file_bytes(journal_path());
    // Read to its last byte: what follows a NUL counts too.
    write_file_bytes(journal_path(), whole + std::string(1, '\0') + "garbage");
    EXPECT_EQ(must(read_update_journal(folder.path())), previous);  // the backup copy answers

    // The argument is read in full before the file is written again. The byte-order mark makes the
    // copy unreadable too, which leaves nothing to fall back on.
    write_file_bytes(backup_path(), "\xEF\xBB\xBF" + read_file_bytes(backup_path()));
    auto neither = read_update_journal(folder.path());
    ASSERT_TRUE(neither.is_error());
    EXPECT_EQ(neither.error().message, "Không thể đọc update journal " + journal_path().string() + " và bản dự phòng.");
}

// Each row is the state a crash can leave between the steps of a write.
TEST_F(JournalTest, EveryCrashPointLeavesOldOrNewReadable)
{
    UpdateJournal old_journal = sample_journal();
    UpdateJournal new_journal = sample_journal();
    new_journal.phase = "migrating";
    // Both texts come from real writes, so the states below are put together from the bytes that a
    // write really leaves.
    must(write_update_journal(folder.path(), old_journal));
    std::string old_text = read_file_bytes(journal_path());
    must(write_update_journal(folder.path(), new_journal));
    std::string new_text = read_file_bytes(journal_path());

    struct Case {
        char const* label;
        // An empty optional means that the file does not exist at that point.
        std::optional<std::string> journal, backup, temp;
        // A reference to one of the two journals above, which therefore have to outlive the table.
        UpdateJournal const& expected;
    };
    // The old journal answers up to the rename. In the second and third rows the temporary file
    // already holds the complete new text, yet the old one is expected: a read does not look at
    // the temporary file.
    Case const cases[] = {
        {"temporary file torn", old_text, std::nullopt, new_text.substr(0, 10), old_journal},
        {"backup copy torn", old_text, old_text.substr(0, 7), new_text, old_journal},
        {"journal unlinked", std::nullopt, old_text, new_text, old_journal},
        {"renamed", new_text, old_text, std::nullopt, new_journal},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous row left, since a file that should be missing would change the
        // answer.
        fs::remove_all(folder.path() / "updates");
        if (c.journal) write_file_bytes(journal_path(), *c.journal);
        if (c.backup) write_file_bytes(backup_path(), *c.backup);
        if (c.temp) write_file_bytes(temp_path(), *c.temp);
        EXPECT_EQ(must(read_update_journal(folder.path())), c.expected);
    }
}

TEST_F(JournalTest, BothFilesDamagedNamesTheJournalPath)
{
    write_file_bytes(journal_path(), "{");
    // Valid JSON, but an array without the nine values, so being well formed is not enough.
    write_file_bytes(backup_path(), "[]");
    auto result = read_update_journal(folder.path());
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    EXPECT_EQ(result.error().message, "Không thể đọc update journal " + journal_path().string() + " và bản dự phòng.");

    // A missing copy must not turn a damaged journal into "no journal", or a start would pass over
    // a pending update.
    fs::remove(backup_path());  // one unreadable, the other missing: the same failure
    EXPECT_TRUE(read_update_journal(folder.path()).is_error());
}

TEST_F(JournalTest, WriteFailsWhenTheFolderCannotBeMade)
{
    // A plain file has taken the folder's name, so the folder cannot be created and the write has
    // to report it.
    write_file_bytes(folder.path() / "updates", "a file in the way");
    auto result = write_update_journal(folder.path(), sample_journal());
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
}

TEST(ParseUpdateJournal, AcceptsAndRefuses)
{
    // Values at the edges that are still accepted: a negative schema version, the largest 32-bit
    // format version and the largest 64-bit epoch. The phase may be any text.
    std::string const fields =
        "\"operationId\":\"a\",\"sourceVersion\":\"0.1.5\",\"targetVersion\":\"0.1.6\",\"phase\":\"weird\","
        "\"backupFile\":\"b\",\"schemaVersion\":-3,\"backupFormatVersion\":4294967295,"
        "\"updatedAtEpoch\":18446744073709551615,\"errorMessage\":\"\"";
    // The same nine values without keys; here the position alone decides which field a value
    // belongs to.
    std::string const array = "[\"a\",\"0.1.5\",\"0.1.6\",\"weird\",\"b\",-3,4294967295,18446744073709551615,\"\"]";
    struct Case { char const* label; std::string text; bool readable; };
    // Each refused row differs from an accepted form in one respect. NUL bytes are added as
    // std::string(1, '\0'), because a literal turned into a string would end at them. In "null
    // text" the substr drops the last two characters, the empty quotes, so that null takes their
    // place. 9.0 and 1e1 are whole numbers in value but not written as integers, and 4294967296
    // and 9223372036854775808 are each one past the largest value that fits.
    Case const cases[] = {
        {"object", "{" + fields + "}", true},
        {"white space around", " \n{" + fields + "}\n\t", true},
        {"unknown key skipped", "{\"extra\":{\"deep\":[1,null]}," + fields + "}", true},
        {"array form", array, true},
        {"trailing text", "{" + fields + "} x", false},
        {"a NUL byte and junk after the value", "{" + fields + "}" + std::string(1, '\0') + "garbage", false},
        {"a NUL byte alone after the value", "{" + fields + "}\n" + std::string(1, '\0'), false},
        {"a raw NUL inside a text", "[\"a\",\"0.1.5\",\"0.1.6\",\"we" + std::string(1, '\0') + "ird\",\"b\",-3,1,1,\"\"]", false},
        {"a byte-order mark before the value", "\xEF\xBB\xBF{" + fields + "}", false},
        {"a form feed is no JSON white space", "\f{" + fields + "}", false},
        {"a second value", "{" + fields + "}[]", false},
        {"repeated key", "{" + fields + ",\"phase\":\"weird\"}", false},
        {"missing key", "{\"operationId\":\"a\"}", false},
        {"null text", "{" + fields.substr(0, fields.size() - 2) + "null}", false},
        {"whole float", "[\"a\",\"0.1.5\",\"0.1.6\",\"weird\",\"b\",9.0,1,1,\"\"]", false},
        {"exponent", "[\"a\",\"0.1.5\",\"0.1.6\",\"weird\",\"b\",1e1,1,1,\"\"]", false},
        {"format version too big", "[\"a\",\"0.1.5\",\"0.1.6\",\"weird\",\"b\",9,4294967296,1,\"\"]", false},
        {"negative epoch", "[\"a\",\"0.1.5\",\"0.1.6\",\"weird\",\"b\",9,1,-1,\"\"]", false},
        {"schema beyond int64", "[\"a\",\"0.1.5\",\"0.1.6\",\"weird\",\"b\",9223372036854775808,1,1,\"\"]", false},
        {"eight values", "[\"a\",\"0.1.5\",\"0.1.6\",\"weird\",\"b\",9,1,1]", false},
        {"text kind changed", "[\"a\",\"0.1.5\",\"0.1.6\",\"weird\",\"b\",\"9\",1,1,\"\"]", false},
        {"not json", "journal", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto parsed = parse_update_journal(c.text);
        EXPECT_EQ(parsed.has_value(), c.readable);
        // All readable rows carry the same values, so one set of checks serves them. A row
        // accepted by mistake has already failed above and is not compared field by field.
        if (parsed && c.readable) {
            EXPECT_EQ(parsed->phase, "weird");
            EXPECT_EQ(parsed->schema_version, -3);
            EXPECT_EQ(parsed->updated_at_epoch, UINT64_MAX);
        }
    }
}

TEST(SerializeUpdateJournal, CompactFormInFieldOrder)
{
    // The same fields in the same order as in the file, but without white space; the replies to
    // the page use this compact form.
    std::string out;
    serialize_update_journal(sample_journal(), out);
    EXPECT_EQ(out,
        "{\"operationId\":\"0b8f0d3e-6c1a-4b8e-9a55-1f2e3d4c5b6a\",\"sourceVersion\":\"0.1.5\","
        "\"targetVersion\":\"0.1.6\",\"phase\":\"install_requested\","
        "\"backupFile\":\"/data/backups/before_update.sqlite3\",\"schemaVersion\":9,"
        "\"backupFormatVersion\":1,\"updatedAtEpoch\":1765000000,\"errorMessage\":\"\"}");
}

TEST(ClampErrorMessage, Cases)
{
    std::string const fallback = "Không thể cài bản cập nhật.";
    struct Case { char const* label; std::string input, expected; };
    // Blanks alone count as no text and give the fallback, yet blanks around real text are kept. A
    // dropped line feed leaves no blank behind, so the words on both sides run together.
    Case const cases[] = {
        {"empty", "", fallback},
        {"blanks and line feeds", "  \n \n ", fallback},
        {"only controls", "\x01\x02\x7f", fallback},
        {"no-break spaces only", "\u00a0\u3000", fallback},
        {"C1 control dropped", "a\u0085b", "ab"},
        {"line feeds join words", "mất\nkết nối", "mấtkết nối"},
        {"outer blanks kept", "  lỗi  ", "  lỗi  "},
        {"1500 letters keep 1000", std::string(1500, 'x'), std::string(1000, 'x')},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(clamp_error_message(c.input), c.expected);
    }
    // Characters are counted, not bytes, and dropped controls do not count.
    std::string vietnamese;
    // 1,200 letters, each followed by a line feed. If the feeds counted towards the limit, only
    // 500 letters would be left instead of 1,000.
    for (int i = 0; i < 1200; ++i)
        vietnamese += "ệ\n";
    std::string kept = clamp_error_message(vietnamese);
    // The letter takes several bytes in UTF-8, so the expected size is 1,000 times its length; a
    // limit in bytes would keep far fewer letters.
    EXPECT_EQ(kept.size(), 1000 * std::string("ệ").size());
}
