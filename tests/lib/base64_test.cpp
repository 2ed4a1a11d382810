#include "lib/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

TEST(Base64, EveryByteAndEveryPaddingReadsBack)
{
    std::vector<uint8_t> all;
    for (int i = 0; i < 256 * 3 + 2; ++i)
        all.push_back(uint8_t(i * 7));
    for (size_t length : {0u, 1u, 2u, 3u, 4u, 5u, unsigned(all.size())}) {
        std::vector<uint8_t> bytes(all.begin(), all.begin() + length);
        std::string text = base64_encode(bytes);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(base64_decode(text), bytes) << text;
    }
    EXPECT_EQ(base64_encode(std::vector<uint8_t>{0xFB, 0xFF}), "+/8=");
    EXPECT_EQ(base64_encode(std::vector<uint8_t>{'A'}), "QQ==");
}

// Only the one text the encoder writes for some bytes is read.
TEST(Base64, AnyOtherTextIsRefused)
{
    // Short, padding alone or inside, bits past the last byte, white space,
    // the URL alphabet, a NUL.
    std::string_view const refused[] = {"QQ=", "QQ", "Q===", "====", "QQ==QQ==", "Q=Q=", "QR==", "QUJ=", "AQID\n", " AQID", "AQ-_",
        std::string_view("AQI\0", 4)};
    for (std::string_view text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base64_decode(text).has_value());
    }
    EXPECT_EQ(base64_decode("QUI="), (std::vector<uint8_t>{'A', 'B'}));
}
