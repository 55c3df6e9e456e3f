// The text primitives, one table each.
#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <locale>
#include <iconv.h>

#include "boundary/text.h"
#include "text_ops.h"
#include "cp1251.h"

namespace sanvel {
namespace {

using test::cp1251;

// Positions count from 1, and an expected 0 means not found.
struct FindCase {
    const char* pattern;
    const char* s;
    Position expected;
};

TEST(TextPrimitives, Find) {
    // An empty pattern is not found, even in an empty text. The first match wins ("b" in "abcb"
    // gives 2), and case matters.
    const FindCase cases[] = {
        {"", "abc", 0}, {"abcd", "abc", 0}, {"c", "abc", 3}, {"a", "", 0},   {"", "", 0},
        {"b", "abcb", 2}, {"bc", "abc", 2}, {"abc", "abc", 1}, {"B", "abc", 0}, {";", "a;b;", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(find(c.pattern, c.s), c.expected) << c.pattern << " in " << c.s;
}

struct SubstringCase {
    const char* s;
    Position index;
    Count count;
    const char* expected;
};

TEST(TextPrimitives, Substring) {
    // An index below 1 counts as 1 without shortening the count, so -3 with 2 still gives "ab". A
    // count past the end is cut to what is left; an index past the end or a count below 1 gives an
    // empty text.
    const SubstringCase cases[] = {
        {"abcdef", 0, 2, "ab"}, {"abcdef", -3, 2, "ab"}, {"abc", 4, 1, ""},    {"abc", 2, 50, "bc"},
        {"abc", 1, -1, ""},     {"abc", 1, 0, ""},       {"", 1, 5, ""},       {"abc", 3, 1, "c"},
        {"abc", 1, 3, "abc"},   {"abcdef", 6, 2, "f"},   {"abc", -100, 100, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(substring(c.s, c.index, c.count), c.expected) << c.s << "," << c.index << "," << c.count;
}

struct RemoveCase {
    const char* s;
    Position index;
    Count count;
    const char* expected;
};

TEST(TextPrimitives, Remove) {
    // Unlike substring, an index of 0 is not moved to 1: nothing is removed. In the last case
    // bytes 2 to 4, "bcd", go and "aef" stays.
    const RemoveCase cases[] = {
        {"abc", 4, 1, "abc"}, {"abc", 2, 50, "a"}, {"abc", 2, 0, "abc"}, {"abc", 2, -1, "abc"},
        {"abc", 0, 1, "abc"}, {"abc", 1, 1, "bc"}, {"abc", 3, 1, "ab"},  {"", 1, 1, ""},
        {"abcdef", 2, 3, "aef"},
    };
    for (const auto& c : cases) {
        // remove and insert change the text they are given, so each case works on a fresh copy.
        std::string s = c.s;
        remove(s, c.index, c.count);
        EXPECT_EQ(s, c.expected) << c.s << "," << c.index << "," << c.count;
    }
}

struct InsertCase {
    const char* piece;
    const char* s;
    Position index;
    const char* expected;
};

TEST(TextPrimitives, Insert) {
    // For "ab" the usable places are 1 to 3: 3 is already the end, and 9 gives the same "ab.".
    const InsertCase cases[] = {
        {".", "ab", 9, "ab."}, {".", "ab", 0, ".ab"}, {".", "ab", -5, ".ab"}, {".", "ab", 2, "a.b"},
        {".", "ab", 3, "ab."}, {"", "ab", 1, "ab"},   {"xy", "", 1, "xy"},    {"xy", "ab", 1, "xyab"},
    };
    for (const auto& c : cases) {
        std::string s = c.s;
        insert(c.piece, s, c.index);
        EXPECT_EQ(s, c.expected) << c.piece << " into " << c.s << " at " << c.index;
    }
}

TEST(TextPrimitives, Join) {
    EXPECT_EQ(join({"ab", "", "c", ","}), "abc,");
    EXPECT_EQ(join({}), "");
}

// std::nullopt stands for a text that is refused, which keeps it apart from a valid 0.
struct ReadIntegerCase {
    const char* text;
    std::optional<std::int32_t> expected;
};

TEST(TextPrimitives, ReadInteger) {
    // Leading spaces are skipped, but a tab, a trailing space or a space after the sign is
    // refused. Decimals may carry a sign and must fit 32 signed bits. Hexadecimal takes the prefix
    // $, x or 0x and no sign; it may fill all 32 bits, which are then read as signed, so $FFFFFFFF
    // is -1. A ninth significant digit is refused.
    const ReadIntegerCase cases[] = {
        {"05", 5},
        {" 7", 7},
        {"   42", 42},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"+12", 12},
        {"-0", 0},
        {"0000000000000012", 12},
        {"$1F", 31},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0X10", 16},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$000000001", 1},  // leading zeros are not significant
        {"7 ", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"5-", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"-$10", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"- 5", std::nullopt},
        {"+$1", std::nullopt},
        {"$123456789", std::nullopt},
        {"$G", std::nullopt},
        {"\t5", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(readInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextPrimitives, WriteDecimal) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {41, "41"}, {-5, "-5"}, {65535, "65535"}, {INT32_MIN, "-2147483648"},
        {INT64_MIN, "-9223372036854775808"},
    };
    // The view is compared within the same full expression, while the temporary DecimalText it
    // comes from still exists. INT64_MIN is in the table because its magnitude does not fit a
    // signed 64-bit value.
    for (const auto& [value, expected] : cases) EXPECT_EQ(DecimalText(value).view(), expected);
}

// Every byte against a written table of the 26 pairs, which the C++
// library's classic locale (only "a" to "z" have capitals there) confirms.
TEST(TextPrimitives, FoldLatinUpper) {
    // The whole-text form: Latin letters change, Cyrillic ones keep their bytes.
    EXPECT_EQ(foldLatinUpper(cp1251("abc Абв")), cp1251("ABC Абв"));
    const std::string small = "abcdefghijklmnopqrstuvwxyz", capital = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const std::size_t at = b == 0 ? std::string::npos : small.find(c);
        // The two alphabets run in step, so the place of a small letter picks its capital: "c" is
        // at 2, and capital[2] is "C".
        const char expected = at == std::string::npos ? c : capital[at];
        EXPECT_EQ(std::toupper(c, std::locale::classic()), expected) << b;
        EXPECT_EQ(foldLatinUpper(c), expected) << b;
    }
}

// The lower-casing table against the C library's own knowledge of the code
// page and of Unicode case: every byte is decoded with iconv, lowered with
// towlower and encoded back; a byte whose small letter is not in the code
// page stays as it is.
TEST(TextPrimitives, LowerByCodePageMatchesUnicodeCaseMapping) {
    // towlower follows the process's LC_CTYPE, so the locale must be set before the loop; without
    // this one the test stops here.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // iconv_open takes the target encoding first, then the source.
    iconv_t decode = iconv_open("WCHAR_T", "CP1251");
    iconv_t encode = iconv_open("CP1251", "WCHAR_T");
    ASSERT_NE(decode, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(encode, reinterpret_cast<iconv_t>(-1));
    int capitals = 0;
    for (int b = 1; b < 256; ++b) {
        // iconv advances the pointers and lowers the counts it is given, so they are set up anew
        // for each byte.
        char in = static_cast<char>(b);
        wchar_t wide = 0;
        char* inPtr = &in;
        std::size_t inLeft = 1;
        char* widePtr = reinterpret_cast<char*>(&wide);
        std::size_t wideLeft = sizeof wide;
        // The byte itself is the answer unless both conversions succeed and the letter has a
        // different small form.
        unsigned char expected = static_cast<unsigned char>(b);
        // Fails for a byte the code page leaves undefined, which then has to map to itself.
        if (iconv(decode, &inPtr, &inLeft, &widePtr, &wideLeft) != static_cast<std::size_t>(-1)) {
            wchar_t small = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wide)));
            char out = 0;
            char* smallPtr = reinterpret_cast<char*>(&small);
            std::size_t smallLeft = sizeof small;
            char* outPtr = &out;
            std::size_t outLeft = 1;
            // For byte 0xC0, U+0410 is lowered to U+0430 and encoded back as 0xE0. The comparison
            // comes first, so characters without a separate small form are neither encoded nor
            // counted.
            if (small != wide &&
                iconv(encode, &smallPtr, &smallLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) {
                expected = static_cast<unsigned char>(out);
                ++capitals;
            }
        }
        // Puts both converters back in their initial state, so that a failed conversion cannot
        // affect the next byte.
        iconv(decode, nullptr, nullptr, nullptr, nullptr);
        iconv(encode, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(static_cast<unsigned char>(lowerByCodePage(static_cast<char>(b))), expected) << "byte " << b;
    }
    iconv_close(decode);
    iconv_close(encode);
    // 26 Latin, 32 Russian and 15 other Cyrillic capitals.
    EXPECT_EQ(capitals, 26 + 32 + 15);
    // Ё is tried separately because it lies outside the unbroken run from А to Я in the code page.
    EXPECT_EQ(lowerByCodePage(cp1251("ABC АБВ Ё")), cp1251("abc абв ё"));
}

}  // namespace
}  // namespace sanvel
