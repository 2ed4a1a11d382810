#include "lib/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>

namespace {

std::string repeat(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Columns of every key table: a label, the input, normalize_name, normalize_account_name.
struct KeyCase { char const* label; std::string input, name_key, account_key; };

std::vector<KeyCase> const& key_cases()
{
    static std::vector<KeyCase> const cases = {
        {"spacing and đ", "  Đậu   Phộng  Rang ", "dau phong rang", "dau phong rang"},
        {"unit", "Đơn vị", "don vi", "don vi"},
        {"capitals", "ĐƯỜNG KÍNH", "duong kinh", "duong kinh"},
        {"lower đ", "đá đỏ", "da do", "da do"},
        {"no-break space", "Bánh\u00a0Mì", "banh mi", "banh mi"},
        {"decomposed input", "Ca\u0300 Phe\u0302 Su\u031b\u0303a", "ca phe sua", "ca phe sua"},
        {"tabs, line feeds, ideographic space", "\tNước\nMắm\u3000Phú\u2028Quốc\r\n", "nuoc mam phu quoc", "nuoc mam phu quoc"},
        {"name of an account", "Đặng  Văn A", "dang van a", "dang van a"},
        {"digits stay", "Lốc 6", "loc 6", "loc 6"},
        {"empty", "", "", ""},
        {"blanks only", " \u00a0\t ", "", ""},
        // Greek: a capital sigma that ends a word becomes the final sigma.
        {"final sigma", "ΟΔΟΣ ΣΟΦΙΑΣ",
         "\u03bf\u03b4\u03bf\u03c2 \u03c3\u03bf\u03c6\u03b9\u03b1\u03c2",
         "\u03bf\u03b4\u03bf\u03c2 \u03c3\u03bf\u03c6\u03b9\u03b1\u03c2"},
        {"accented Greek", "ΆΣ\u00a0ΈΝΑ", "\u03b1\u03c2 \u03b5\u03bd\u03b1", "\u03b1\u03c2 \u03b5\u03bd\u03b1"},
        // The root locale's mapping: dotted İ loses its dot, dotless I becomes i.
        {"Turkish letters", "İSTANBUL IĞDIR", "istanbul igdir", "istanbul igdir"},
        // Compatibility characters: only normalize_name turns them into plain forms.
        {"full-width", "\uff34\uff48\u00f9\uff4e\uff47", "thung", "\uff54\uff48u\uff4e\uff47"},
        {"full-width capital", "\uff2con", "lon", "\uff4con"},
        {"ligature", "\ufb01le", "file", "\ufb01le"},
        {"fraction", "\u00bd", "1\u20442", "\u00bd"},
        {"ellipsis and superscript", "m\u00b2\u2026", "m2...", "m\u00b2\u2026"},
        {"circled letter", "\u24b6", "a", "\u24d0"},
    };
    return cases;
}

void expect_keys(char const* context)
{
    for (auto const& c : key_cases()) {
        SCOPED_TRACE(std::string(context) + ": " + c.label);
        EXPECT_EQ(normalize_name(c.input), c.name_key);
        EXPECT_EQ(normalize_account_name(c.input), c.account_key);
    }
}

// The Turkish C locale, from the system or built into a temporary folder
// when the locale sources are there; false when neither is possible.
bool set_turkish_c_locale(TempDataFolder const& folder)
{
    if (std::setlocale(LC_ALL, "tr_TR.UTF-8"))
        return true;
    std::string target = (folder.path() / "tr_TR.UTF-8").string();
    std::string command = "localedef -i tr_TR -f UTF-8 " + target + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    setenv("LOCPATH", folder.path().c_str(), 1);
    return std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
}

}

TEST(NameKeys, TableOfKeys) { expect_keys("default locale"); }

TEST(NameKeys, TurkishLocaleChangesNoKey)
{
    // ICU's own default locale first: it is what a careless lower-casing would use.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale previous = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    expect_keys("ICU default tr_TR");

    TempDataFolder folder;
    bool turkish = set_turkish_c_locale(folder);
    if (turkish) {
        std::locale::global(std::locale("tr_TR.UTF-8"));
        expect_keys("process locale tr_TR.UTF-8");
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
    unsetenv("LOCPATH");
    icu::Locale::setDefault(previous, status);
    if (!turkish)
        GTEST_SKIP() << "no tr_TR.UTF-8 locale and no locale sources to build one: "
                        "only ICU's default locale was set to Turkish";
}

TEST(NameKeys, TextThatIsNotUtf8GivesReplacementCharacters)
{
    EXPECT_EQ(normalize_name("\xff" "AB\xe1\xba"), "\ufffd" "ab\ufffd");
    EXPECT_EQ(normalize_account_name(" Đ\xc3 "), "d\ufffd");
}

TEST(StripControlChars, SkipsAndCountsCharacters)
{
    // Columns: input, N, result.
    struct Case { std::string input; std::size_t n; std::string result; };
    Case const cases[] = {
        {std::string("a\x01" "bc"), 2, "ab"},
        {"ab\u0085c", 5, "abc"},
        {"ab\u00a0c", 5, "ab\u00a0c"},
        {"Đơn vị", 2, "Đơ"},
        {std::string("\0a\x7f\x1f" "b\x9f", 5) + "\u009f", 10, "ab"},
        {"  abc  ", 3, "  a"},
        {"abc", 0, ""},
        {"", 4, ""},
        {"a\xffz", 2, "a\ufffd"},  // a byte that is not UTF-8 is one character
        {"\x9f\u009f", 5, "\ufffd"},  // a lone continuation byte is not U+009F
    };
    for (auto const& [input, n, result] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(strip_control_chars(input, n), result);
    }
}

TEST(StripControlChars, HasControlCharacters)
{
    EXPECT_FALSE(has_control_characters("abc"));
    EXPECT_TRUE(has_control_characters("a\u009fb"));
    EXPECT_FALSE(has_control_characters("a\u00a0b"));
    EXPECT_TRUE(has_control_characters(std::string("a\0b", 3)));
    EXPECT_TRUE(has_control_characters("\t"));
    EXPECT_FALSE(has_control_characters("Cửa hàng \u2028"));
}

TEST(CleanText, TrimsThenDropsControlCharactersThenCuts)
{
    // Columns: input, N, result.
    struct Case { std::string input; std::size_t n; std::string result; };
    Case const cases[] = {
        {std::string(" \x01 abc "), 10, " abc"},   // trimmed before the control character goes
        {std::string("\x01 a"), 10, " a"},
        {"abc def", 4, "abc "},                    // cut after the trim
        {"  Thùng  ", 50, "Thùng"},
        {"a\tb", 10, "ab"},                        // a tab inside leaves no blank
        {"\t\n \u3000\r", 10, ""},
        {std::string("\x01 \x02"), 10, ""},    // blanks and control characters only: empty
        {std::string(" \x01 \x7f\u0085 \x02 "), 10, ""},
        {std::string("\x01 a\x02 "), 10, " a"},  // a blank left beside other text stays
        {repeat("ữ", 201), 200, repeat("ữ", 200)},  // 600 bytes, no character cut
        {"\u00a0x\u00a0", 5, "x"},
    };
    for (auto const& [input, n, result] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(clean_text(input, n), result);
    }
}

TEST(NormalizeText, CollapsesWhiteSpaceAndKeepsOtherControlCharacters)
{
    // Columns: input, N, result.
    struct Case { std::string input; std::size_t n; std::string result; };
    Case const cases[] = {
        {"\tCửa   hàng\nA", 200, "Cửa hàng A"},
        {"\tCửa   hàng\nA", 9, "Cửa hàng "},
        {std::string("a\x01 b"), 10, std::string("a\x01 b")},
        {"\u2003x\u205fy\u00a0", 10, "x y"},
        {"   ", 10, ""},
        {"abc", 0, ""},
    };
    for (auto const& [input, n, result] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(normalize_text(input, n), result);
    }
}

TEST(NormalizeTextLines, LinesCleanedAndEmptyOnesDropped)
{
    using Lines = std::vector<std::string>;
    // Columns: input, lines.
    struct Case { std::string input; Lines lines; };
    Case const cases[] = {
        {"  12 Lê Lợi  \r\n\r\n Quận   1 \n", {"12 Lê Lợi", "Quận 1"}},
        {"a\rb", {"a b"}},
        {"a\u2028b", {"a b"}},
        {"a\u0085b\nc", {"a b", "c"}},
        {"", {}},
        {"\n\n\r\n", {}},
        {"x\n\ny", {"x", "y"}},
    };
    for (auto const& [input, lines] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(normalize_text_lines(input), lines);
    }
}

TEST(FoldDiacritics, DropsEveryMarkOfTheChosenDecomposition)
{
    EXPECT_EQ(fold_diacritics("Tiếng Việt", Decomposition::Canonical), "Tieng Viet");
    EXPECT_EQ(fold_diacritics("\uff21\u0301", Decomposition::Canonical), "\uff21");
    EXPECT_EQ(fold_diacritics("\uff21\u0301", Decomposition::Compatibility), "A");
    // A spacing mark (Mc) and an enclosing mark (Me) go as well.
    EXPECT_EQ(fold_diacritics("\u0915\u093e\u20dd", Decomposition::Canonical), "\u0915");
    EXPECT_EQ(fold_diacritics("đ", Decomposition::Canonical), "đ");  // no decomposition
}

TEST(IsValidUtf8, AcceptsWellFormedTextOnlyAndShowsEachBadByteAsOneReplacement)
{
    // Columns: bytes, well formed, shown. Long runs pass through the eight-byte path.
    std::string const r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case { std::string text; bool valid; std::string shown; };
    Case const cases[] = {
        {"", true, ""},
        {"Nước suối 500ml", true, "Nước suối 500ml"},
        {std::string(40, 'a') + "ổ" + std::string(9, 'b'), true, std::string(40, 'a') + "ổ" + std::string(9, 'b')},
        {"\xF0\x9F\x93\xA6", true, "\xF0\x9F\x93\xA6"},      // U+1F4E6
        {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},      // U+10FFFF
        {std::string("a\0b", 3), true, std::string("a\0b", 3)},
        {"\xC3", false, r},                                     // cut short
        {std::string(16, 'a') + "\xE1\xBB", false, std::string(16, 'a') + r + r},
        {"\xC0\xAF", false, r + r},                             // overlong
        {"\xE0\x80\xAF", false, r + r + r},
        {"\xED\xA0\x80", false, r + r + r},                     // a surrogate
        {"\xF4\x90\x80\x80", false, r + r + r + r},              // above U+10FFFF
        {"\x80", false, r},
        {"abcdefg\xFF", false, "abcdefg" + r},
        {"d\xFF\xFEli\xE1u", false, "d" + r + r + "li" + r + "u"},  // a folder name in another encoding
    };
    for (auto const& [text, valid, shown] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(is_valid_utf8(text), valid);
        EXPECT_EQ(to_valid_utf8(text), shown);
        EXPECT_TRUE(is_valid_utf8(to_valid_utf8(text)));
    }
}
