// GetPalata through the module's entry point.
#include <gtest/gtest.h>

#include <random>

#include "cp1251.h"
#include "library.h"

namespace sanvel::test {
namespace {

// Picks numbered items out of ";"-terminated lists and compares them with a fixed table, then with
// a plain loop of removals on random lists. Numbering starts at 1, text after the last ";" is no
// item, and an item is cut to 30 characters. This helper passes the address of its own copy of the
// number and turns the result into a string, so comparisons are by content.
std::string item(const std::string& list, std::int16_t number) { return sanvel().GetPalata(list.c_str(), &number); }

struct PalataCase {
    std::string list;
    std::int16_t number;
    std::string expected;
};

TEST(GetPalata, Cases) {
    const std::string wards = "Ward1;Ward2;Ward3;";
    const std::string forty = "0123456789012345678901234567890123456789";
    const PalataCase cases[] = {
        {wards, 1, "Ward1"},
        {wards, 2, "Ward2"},
        {wards, 3, "Ward3"},
        {wards, 4, ""},
        {wards, 0, ""},
        {wards, -1, ""},
        {wards, -32768, ""},
        {wards, 32767, ""},
        {"Ward1;Ward2", 1, "Ward1"},
        {"Ward1;Ward2", 2, ""},  // no ";" after the last item
        {"A;;B;", 2, ""},
        {"A;;B;", 3, "B"},
        {";", 1, ""},
        {"x;" + forty + ";", 2, forty.substr(0, 30)},
        {"", 1, ""},
        {"no separator", 1, ""},
        {cp1251("Палата 5;Палата 12;"), 2, cp1251("Палата 12")},
        {cp1251(" пробел ; ;"), 1, cp1251(" пробел ")},
    };
    for (const auto& c : cases) EXPECT_EQ(item(c.list, c.number), c.expected) << c.list << " #" << c.number;
}

TEST(GetPalata, NullArgumentsReadAsEmptyAndZero) {
    const std::int16_t one = 1;
    EXPECT_STREQ(sanvel().GetPalata(nullptr, &one), "");
    // A null number counts as 0, which is below the first item, so even a filled list gives the
    // empty text.
    EXPECT_STREQ(sanvel().GetPalata("A;B;", nullptr), "");
}

TEST(GetPalata, FindsAnItemFarDownALongList) {
    std::string list;
    // The list is long enough to put 30001 one past its end while both numbers asked for still fit
    // in 16 bits.
    for (int i = 1; i <= 30000; ++i) list += "W" + std::to_string(i) + ";";
    EXPECT_EQ(item(list, 29999), "W29999");
    EXPECT_EQ(item(list, 30001), "");
}

}  // namespace
}  // namespace sanvel::test

namespace sanvel::test {
namespace {

// The loop of removals the function is defined by: find ";", count, cut the
// item and its ";" off the front.
std::string itemByRemovals(std::string list, int number) {
    // A number of 0 or less never equals i, so the loop then ends only when no ";" is left. For
    // "A;;B;" and 3 it removes "A;", then ";", and returns "B".
    for (int i = 1;; ++i) {
        const auto end = list.find(';');
        if (end == std::string::npos) return "";
        if (i == number) return list.substr(0, end).substr(0, 30);
        // The ";" must go with its item: left at the front, it would be found at position 0 each
        // time and the list would stop shrinking.
        list.erase(0, end + 1);
    }
}

TEST(GetPalata, AgreesWithTheRemovalsOnRandomLists) {
    std::mt19937 random(1251);
    for (int round = 0; round < 3000; ++round) {
        std::string list;
        const std::size_t length = random() % 120;
        // About one character in four is a separator, so empty items and unterminated tails are
        // common, and the numbers up to 44 often run past the last item. The fixed seed repeats
        // the same lists on each run.
        for (std::size_t i = 0; i < length; ++i) list += random() % 4 == 0 ? ';' : static_cast<char>('a' + random() % 3);
        for (std::int16_t number = -1; number < 45; ++number)
            ASSERT_EQ(item(list, number), itemByRemovals(list, number)) << list << " #" << number;
    }
}

}  // namespace
}  // namespace sanvel::test
