// GetBrigada through the module's entry point.
#include <gtest/gtest.h>

#include "cp1251.h"
#include "library.h"

namespace sanvel::test {
namespace {

// Runs GetBrigada on four names and a prefix length and compares the text it returns. The table
// pins the rules: names are cut to the prefix and joined by commas, the first empty name ends the
// list, a prefix of zero or less empties the names but keeps their commas, and the result stops at
// 200 bytes. Null names act as empty ones, a null prefix as zero.
struct BrigadaCase {
    std::string members[4];
    std::int16_t prefix;
    std::string expected;
};

TEST(GetBrigada, Cases) {
    // Four 60-byte names at prefix 60 would need 243 bytes with their three commas. The first
    // three names and the commas take 183, so 17 bytes of the last remain. At prefix 49 the total
    // is 199 and fits.
    const BrigadaCase cases[] = {
        {{"Petrov", "Sidorov", "Kuznetsov", "Smirnov"}, 3, "Pet,Sid,Kuz,Smi"},
        {{"Petrov", "Sidorov", "Kuznetsov", "Smirnov"}, 100, "Petrov,Sidorov,Kuznetsov,Smirnov"},
        {{"Petrov", "Sidorov", "Kuznetsov", "Smirnov"}, 0, ",,,"},
        {{"Petrov", "Sidorov", "Kuznetsov", "Smirnov"}, -1, ",,,"},
        {{"Petrov", "Sidorov", "Kuznetsov", "Smirnov"}, -32768, ",,,"},
        {{"Petrov", "", "Kuznetsov", "Smirnov"}, 3, "Pet"},
        {{"", "Sidorov", "", ""}, 3, ""},
        {{"", "", "", ""}, 3, ""},
        {{"Petrov", "Sidorov", "", "Smirnov"}, 3, "Pet,Sid"},
        {{"Petrov", "Sidorov", "Kuznetsov", ""}, 32767, "Petrov,Sidorov,Kuznetsov"},
        {{cp1251("Петров"), cp1251("Сидоров"), cp1251("Ёжиков"), " "}, 2, cp1251("Пе,Си,Ёж, ")},
        {{std::string(60, 'a'), std::string(60, 'b'), std::string(60, 'c'), std::string(60, 'd')}, 49,
         std::string(49, 'a') + "," + std::string(49, 'b') + "," + std::string(49, 'c') + "," + std::string(49, 'd')},
        {{std::string(60, 'a'), std::string(60, 'b'), std::string(60, 'c'), std::string(60, 'd')}, 60,
         std::string(60, 'a') + "," + std::string(60, 'b') + "," + std::string(60, 'c') + "," + std::string(17, 'd')},
        {{std::string(300, 'a'), "b", "", ""}, 300, std::string(200, 'a')},
    };
    for (const auto& c : cases) {
        const char* line = sanvel().GetBrigada(c.members[0].c_str(), c.members[1].c_str(), c.members[2].c_str(),
                                               c.members[3].c_str(), &c.prefix);
        EXPECT_EQ(line, c.expected) << c.members[0] << "|" << c.members[1] << "|" << c.members[2] << "|"
                                    << c.members[3] << " n=" << c.prefix;
    }
}

TEST(GetBrigada, NullArgumentsReadAsEmptyAndZero) {
    const std::int16_t three = 3;
    EXPECT_STREQ(sanvel().GetBrigada("Petrov", nullptr, "Kuznetsov", "Smirnov", &three), "Pet");
    // Two names come before the null one; at length zero both shrink to nothing and the comma
    // between them stays.
    EXPECT_STREQ(sanvel().GetBrigada("Petrov", "Sidorov", nullptr, nullptr, nullptr), ",");
    EXPECT_STREQ(sanvel().GetBrigada(nullptr, nullptr, nullptr, nullptr, nullptr), "");
}

}  // namespace
}  // namespace sanvel::test
