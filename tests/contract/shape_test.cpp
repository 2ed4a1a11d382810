// The shapes the page's declarations are checked against: each member's key
// and kind in table order, every record named once, nested ones after the
// record that first names them.
#include "contract/shape.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// The nested record. Branch reaches it twice, in a list and in an optional, yet it must be listed
// once.
struct Leaf {
    std::string word;

    static constexpr auto fields() { return field_table("Leaf", field<&Leaf::word>("word")); }
};

// One member for each kind the shapes can tell apart here; the signed 64-bit id and the size_t
// index both count as "integer".
struct Branch {
    int64_t id = 0;
    size_t index = 0;
    bool flag = false;
    std::vector<uint8_t> bytes;
    std::optional<int64_t> maybe;
    std::optional<std::string> absent_or_text;
    std::vector<Leaf> leaves;
    std::optional<Leaf> one_leaf;

    static constexpr auto fields()
    {
        using T = Branch;
        return field_table("Branch", field<&T::id>("id"), field<&T::index>("index"), field<&T::flag>("flag"),
                           field<&T::bytes>("bytes"), field<&T::maybe>("maybe"),
                           field_may_be_absent<&T::absent_or_text>("absentOrText"), field<&T::leaves>("leaves"),
                           field<&T::one_leaf>("oneLeaf"));
    }
};

}

TEST(Shape, NamesEveryMemberKindInTableOrderAndEachRecordOnce)
{
    // The call returns the text for the type asked and fills this list on the way, so both results
    // are checked.
    RecordShapes records;
    EXPECT_EQ(shape_of<std::vector<Branch>>(records), "list<Branch>");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "Branch");
    EXPECT_EQ(records[1].name, "Leaf");

    struct Expected {
        char const* key;
        char const* kind;
        bool may_be_absent;
    };
    // "maybe" and "absentOrText" are both optional, but only the second is made with
    // field_may_be_absent: an optional value alone does not mean that its key may be left out.
    Expected const expected[] = {
        {"id", "integer", false},
        {"index", "integer", false},
        {"flag", "boolean", false},
        {"bytes", "bytes", false},
        {"maybe", "optional<integer>", false},
        {"absentOrText", "optional<text>", true},
        {"leaves", "list<Leaf>", false},
        {"oneLeaf", "optional<Leaf>", false},
    };
    // The sizes must agree before the loop, which indexes both lists with one counter.
    ASSERT_EQ(records[0].fields.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(records[0].fields[i].key, expected[i].key) << i;
        EXPECT_EQ(records[0].fields[i].kind, expected[i].kind) << i;
        EXPECT_EQ(records[0].fields[i].may_be_absent, expected[i].may_be_absent) << i;
    }
    ASSERT_EQ(records[1].fields.size(), 1u);
    EXPECT_EQ(records[1].fields[0].kind, "text");

    // A record reached again is not listed twice.
    EXPECT_EQ(shape_of<Leaf>(records), "Leaf");
    // No value has the shape "null" and adds no record, so the count stays at two.
    EXPECT_EQ(shape_of<void>(records), "null");
    EXPECT_EQ(records.size(), 2u);
}
