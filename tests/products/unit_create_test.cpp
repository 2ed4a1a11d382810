/*
 * Checks how a unit name is cleaned, matched against the stored units and refused. unit_create
 * answers the name as stored, which may differ from the text given when an existing unit has the
 * same normalized key. The tests therefore compare the answer and the row count together, and read
 * the order back through units_list.
 */
#include "products/catalogue_commands.h"
#include "products/catalogue_messages.h"
#include "support/catalogue_fixture.h"

#include <gtest/gtest.h>

class UnitCreateTest : public CatalogueTest {};

TEST_F(UnitCreateTest, RefusesNamesThatCleanToNothing)
{
    struct Case {
        char const* label;
        std::string_view input;
    };
    // None of these is empty by the same route: no text at all, only blanks, only control
    // characters.
    constexpr Case cases[] = {{"empty", ""}, {"blanks", "  \t "}, {"control characters", "\x01\x02\x7f"}};
    for (auto const& [label, input] : cases) {
        SCOPED_TRACE(label);
        auto result = unit_create(db, input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(catalogue_messages::unit_name_required));
    }
}

TEST_F(UnitCreateTest, SameKeyAnswersTheStoredName)
{
    // Seven calls follow, but only the first "Thùng" and the first "Đĩa" add a row; "Hộp" is there
    // from the seed. Hence before + 2 at the end.
    int64_t before = count_rows(db, "units");
    // The first spelling, trimmed, is the one stored; later calls with other case, marks or letter
    // width get it back unchanged.
    ASSERT_EQ(must(unit_create(db, "  Thùng  ")), "Thùng");
    EXPECT_EQ(must(unit_create(db, "thung")), "Thùng");
    EXPECT_EQ(must(unit_create(db, " THÙNG ")), "Thùng");
    EXPECT_EQ(must(unit_create(db, "Ｔｈùｎｇ")), "Thùng");  // full-width letters
    EXPECT_EQ(must(unit_create(db, "Hop")), "Hộp");           // a seed unit
    ASSERT_EQ(must(unit_create(db, "Đĩa")), "Đĩa");
    EXPECT_EQ(must(unit_create(db, "dia")), "Đĩa");           // đ and d share a key
    EXPECT_EQ(count_rows(db, "units"), before + 2);
    EXPECT_EQ(query_text(db.database_path, "SELECT normalized_name FROM units WHERE name = 'Thùng'"), "thung");
}

TEST_F(UnitCreateTest, CleansAndCutsTheName)
{
    // The control character is dropped from inside the word, not replaced by a blank.
    EXPECT_EQ(must(unit_create(db, "Ca\x07n")), "Can");
    std::string sixty(60, 'k');
    EXPECT_EQ(must(unit_create(db, sixty)), std::string(50, 'k'));
}

TEST_F(UnitCreateTest, ListKeepsInsertionOrder)
{
    std::vector<std::string> seeded = must(units_list(db));
    ASSERT_FALSE(seeded.empty());
    EXPECT_EQ(seeded.front(), "Đơn vị");
    // "Zê" goes in before "Ấm", so a list sorted by name would swap the two and fail below.
    must(unit_create(db, "Zê"));
    must(unit_create(db, "Ấm"));
    std::vector<std::string> after = must(units_list(db));
    ASSERT_EQ(after.size(), seeded.size() + 2);
    EXPECT_EQ(after[seeded.size()], "Zê");
    EXPECT_EQ(after[seeded.size() + 1], "Ấm");
}

TEST_F(UnitCreateTest, UpdateGuardComesAfterTheNameCheck)
{
    must(begin_update_preparation(db));
    // With the guard already up, a blank name still gets the validation error, which shows that
    // the name is checked first.
    auto empty = unit_create(db, " ");
    ASSERT_TRUE(empty.is_error());
    EXPECT_EQ(empty.error(), validation(catalogue_messages::unit_name_required));
    // "Hộp" would add no row, yet it is refused too: the guard does not depend on whether a write
    // is needed.
    for (std::string_view name : {"Hộp", "Kiện"}) {  // existing and new alike
        auto result = unit_create(db, name);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), conflict(db_messages::update_in_progress));
    }
    // Reading stays open while an update is being prepared.
    EXPECT_FALSE(units_list(db).is_error());
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM units WHERE name = 'Kiện'"), 0);
}
