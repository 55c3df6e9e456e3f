// GetAge and GetAgeStr through the module's entry points, always side by side.
#include <gtest/gtest.h>

#include "library.h"

namespace sanvel::test {
namespace {

struct AgeCase {
    const char* birth;
    const char* reference;
    std::int32_t age;
    const char* text;
};

TEST(GetAge, Cases) {
    const AgeCase cases[] = {
        {"1960-05-17", "2001-05-17", 41, "41"},
        {"1960-05-17", "2001-05-16", 40, "40"},
        {"1960-05-17", "2001-04-30", 40, "40"},
        {"1960-05-17", "2001-06-01", 41, "41"},
        {"2001-01-01", "2001-12-31", 0, ""},
        {"2001-05-17", "1960-05-17", 0, ""},
        {"", "2001-05-17", 0, ""},
        {"1960-05-17", "", 0, ""},
        {"0000-05-17", "2001-05-17", 0, ""},
        {"1960-05-17", "0000-05-17", 0, ""},
        {"1960.05.17", "2001.05.17", 41, "41"},
        {"1960-05-17 10:00:00", "2001-05-17 09:00:00", 41, "41"},
        {"1960-05-17 10:00:00.0000", "2001-05-17", 41, "41"},
        {"2000-02-29", "2001-02-28", 0, ""},
        {"2000-02-29", "2001-03-01", 1, "1"},
        {"1960-13-01", "2001-05-01", 40, "40"},
        {" 960-05-17", "2001-05-17", 1041, ""},   // leading space skipped; 1041 does not fit 3 characters
        {"1100-01-01", "2001-01-01", 901, "901"},
        {"1001-01-01", "2001-01-01", 1000, ""},
        {"1002-01-01", "2001-01-01", 999, "999"},
        {"-001-06-01", "2001-05-01", 2001, ""},   // -1 is 65535; the birthday step wraps it to 0
        {"-001-05-01", "2001-05-01", 0, ""},      // 65535 is no earlier than 2001
        {"$7D0-05-17", "2001-05-17", 1, "1"},     // "$7D0" is 2000
        {"2001-05-17", "2002-05-17", 1, "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sanvel().GetAge(c.birth, c.reference), c.age) << c.birth << " / " << c.reference;
        EXPECT_STREQ(sanvel().GetAgeStr(c.birth, c.reference), c.text) << c.birth << " / " << c.reference;
    }
}

// A field that is no integer gives 0 and the empty text, even where the
// years alone would decide: all six fields are read first.
TEST(GetAge, ConversionFailures) {
    const std::pair<const char*, const char*> cases[] = {
        {"1960-5-17", "2001-05-17"},  {"1960", "2001-05-17"},       {"1960-05-17", "2001"},
        {"19x0-05-17", "2001-05-17"}, {"1960-05-", "2001-05-17"},   {"1960-05- 7", "2001-05-1 "},
        {"1960-05-17", "2001-0a-17"}, {"    -05-17", "2001-05-17"}, {"1960-05-17", "2001-05"},
        {"abcd-ef-gh", "2001-05-17"}, {"1960-05-17", "2001-05-1x"},
    };
    for (const auto& [birth, reference] : cases) {
        EXPECT_EQ(sanvel().GetAge(birth, reference), 0) << birth << " / " << reference;
        EXPECT_STREQ(sanvel().GetAgeStr(birth, reference), "") << birth << " / " << reference;
    }
}

TEST(GetAge, NullAddressesReadAsEmptyTexts) {
    EXPECT_EQ(sanvel().GetAge(nullptr, "2001-05-17"), 0);
    EXPECT_EQ(sanvel().GetAge("1960-05-17", nullptr), 0);
    EXPECT_STREQ(sanvel().GetAgeStr(nullptr, nullptr), "");
}

// Every age the 16-bit arithmetic can give is in range, and the two
// functions always agree.
TEST(GetAge, SixteenBitRangeAndAgreement) {
    const char* years[] = {"0001", "1960", "2001", "-001", "$FFF", "9999", "x000", " 001"};
    for (const char* y1 : years) {
        for (const char* y2 : years) {
            const std::string birth = std::string(y1) + "-06-01", reference = std::string(y2) + "-05-01";
            const std::int32_t years = sanvel().GetAge(birth.c_str(), reference.c_str());
            EXPECT_GE(years, 0);
            EXPECT_LE(years, 65535);
            const std::string text = sanvel().GetAgeStr(birth.c_str(), reference.c_str());
            EXPECT_EQ(text, years > 0 && years < 1000 ? std::to_string(years) : "") << birth << " / " << reference;
        }
    }
}

}  // namespace
}  // namespace sanvel::test
