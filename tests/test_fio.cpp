// GetFio through the module's entry point, and against the removals and
// insertions its behaviour is defined by.
#include <gtest/gtest.h>

#include <random>

#include "cp1251.h"
#include "library.h"
#include "oracles.h"

namespace sanvel::test {
namespace {

std::string fio(const std::string& name) { return sanvel().GetFio(name.c_str()); }

TEST(GetFio, Cases) {
    const std::pair<std::string, std::string> cases[] = {
        {cp1251("Иванов Иван Иванович"), cp1251("Иванов И.И.")},
        {"Ivanov Ivan Ivanovich", "Ivanov I.I."},
        {"Ivanov Ivan", "Ivanov I."},
        {"Ivanov", "Ivanov"},
        {"", ""},
        {"Ivanov Ivan Ivanovich Junior", "Ivanov I.I."},
        {"A B C", "A B.C."},
        {"Ivanov  Ivan", "Ivanov I.v."},
        {" ", " ."},
        {"Ivanov ", "Ivanov ."},
        {" Ivan", " I."},
        {"A  B", "A B.."},
        {"Ivanov Ivan " + std::string(60, 'B'), "Ivanov I." + std::string(10, 'B') + "."},
        {"Ivanov " + [] { std::string s; for (int i = 0; i < 6; ++i) s += "Abcdefghij"; return s; }(),
         "Ivanov A.bcdefghij"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(fio(name), expected) << utf8(name);
    EXPECT_STREQ(sanvel().GetFio(nullptr), "");
}

TEST(GetFio, ResultsAtAndOverTheCapacity) {
    const std::string surname(195, 'S');
    EXPECT_EQ(fio(surname + " Ivan Ivanovich"), surname + " I.I.");
    EXPECT_EQ(fio(surname + "S Ivan Ivanovich"), surname + "S I.I");  // 201 cut to 200
    const std::string word(300, 'W');
    EXPECT_EQ(fio(word), std::string(200, 'W'));
    EXPECT_EQ(fio(word + " Ivan"), std::string(200, 'W'));
}

// Random names from an alphabet that is mostly spaces and letters, so that
// every arrangement of the first two spaces and the 50-byte cuts comes up.
TEST(GetFio, AgreesWithTheRemovalsOnRandomNames) {
    std::mt19937 random(20261222);
    const std::string alphabet = "  ab" + cp1251("Жж");
    for (int round = 0; round < 20000; ++round) {
        const std::size_t length = random() % 130;
        std::string name;
        for (std::size_t i = 0; i < length; ++i) {
            // Runs of letters, so names have long words as well as short ones.
            name += random() % 8 == 0 ? ' ' : alphabet[2 + random() % (alphabet.size() - 2)];
            if (random() % 40 == 0) name += alphabet[random() % alphabet.size()];
        }
        const std::string expected = fioByRemovals(name).substr(0, 200);
        ASSERT_EQ(fio(name), expected) << "name: [" << name << "]";
    }
}

}  // namespace
}  // namespace sanvel::test
