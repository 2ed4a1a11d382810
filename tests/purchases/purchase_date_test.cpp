/*
 * Checks parse_purchase_date, which answers the given text unchanged when it is a real day in the
 * exact form YYYY-MM-DD, and otherwise one and the same validation error.
 */
#include "purchases/purchase_date.h"
#include "purchases/purchase_messages.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

TEST(PurchaseDateTest, AcceptsRealGregorianDaysWrittenExactly)
{
    // 2000 is a leap year because it divides by 400; 1900-01-01 is the first day accepted.
    for (char const* text : {"2024-02-29", "2000-02-29", "1900-01-01", "9999-12-31", "2023-04-30", "2023-12-31"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(must(parse_purchase_date(text)), text);
    }
}

TEST(PurchaseDateTest, RefusesEverythingElse)
{
    // Signs and blanks are listed because a lenient number parser could take "+024" or "-1" as a
    // field.
    char const* const refused[] = {
        "2023-02-29",                    // not a leap year
        "1900-02-29",                    // divisible by 100, not by 400
        "1899-12-31",                    // before 1900
        "2024-04-31", "2024-13-01", "2024-00-10", "2024-01-00",
        "2024-1-05", "2024/01/05", "2024-01-05 ", " 2024-01-05", "20240105", "2024-01-05-",
        "２０２４-01-05",                // full-width digits
        "+024-01-05", "2024--1-05", "",
    };
    for (char const* text : refused) {
        SCOPED_TRACE(text);
        auto result = parse_purchase_date(text);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(purchase_messages::date_invalid));
    }
}
