// GetHBS and GetAlias through the module's entry points.
#include <gtest/gtest.h>

#include <cstring>

#include "library.h"

namespace sanvel::test {
namespace {

// Compares flag texts by content but the chosen alias by address, so a GetAlias that returned a
// copy with the right characters would fail. A null flag must read as minus, and a null alias or
// name as empty text. Among the flags, 257 has a low byte of 1, so a check of that byte alone
// would wrongly give plus.
TEST(GetHBS, OnlyTheFullValueOneIsPlus) {
    const std::pair<std::int16_t, const char*> cases[] = {
        {1, "+"}, {0, "-"}, {2, "-"}, {-1, "-"}, {257, "-"}, {32767, "-"}, {-32768, "-"},
    };
    for (const auto& [flag, expected] : cases) EXPECT_STREQ(sanvel().GetHBS(&flag), expected) << flag;
    EXPECT_STREQ(sanvel().GetHBS(nullptr), "-");
}

TEST(GetHBS, ReturnsConstantsThatOutliveTheCall) {
    const std::int16_t one = 1, zero = 0;
    const char* plus = sanvel().GetHBS(&one);
    const char* minus = sanvel().GetHBS(&zero);
    // EXPECT_EQ on two char pointers compares addresses. The minus call in between would have
    // overwritten a text kept in one shared buffer.
    EXPECT_EQ(sanvel().GetHBS(&one), plus);
    EXPECT_STREQ(plus, "+");
    EXPECT_STREQ(minus, "-");
}

struct AliasCase {
    const char* name;
    const char* alias;
    bool aliasChosen;
};

TEST(GetAlias, ReturnsOneOfItsOwnArguments) {
    const AliasCase cases[] = {
        {"Name", "Alias", true}, {"Name", "", false}, {"", "", false}, {"", "Alias", true}, {"Name", " ", true},
    };
    for (const auto& c : cases) {
        // Separate arrays give the two texts different addresses even when both are empty, which
        // equal literals need not have.
        char name[16], alias[16];
        std::strcpy(name, c.name);
        std::strcpy(alias, c.alias);
        const char* result = sanvel().GetAlias(name, alias);
        EXPECT_EQ(result, c.aliasChosen ? alias : name) << c.name << "/" << c.alias;
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(alias, c.alias);
    }
}

TEST(GetAlias, NullAddressesReadAsEmptyTexts) {
    char name[] = "Name";
    EXPECT_EQ(sanvel().GetAlias(name, nullptr), name);
    EXPECT_STREQ(sanvel().GetAlias(nullptr, nullptr), "");
    char alias[] = "A";
    EXPECT_EQ(sanvel().GetAlias(nullptr, alias), alias);
}

}  // namespace
}  // namespace sanvel::test
