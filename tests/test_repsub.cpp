// RepSub through the module's entry point, and against the literal passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <random>

#include "boundary/result_area.h"
#include "cp1251.h"
#include "library.h"
#include "oracles.h"
#include "textfuncs/repsub.h"

namespace sanvel::test {
namespace {

std::string repSub(const std::string& text, const std::string& search, const std::string& replacement) {
    return sanvel().RepSub(text.c_str(), search.c_str(), replacement.c_str());
}

struct RepSubCase {
    std::string text, search, replacement, expected;
};

TEST(RepSub, Cases) {
    const RepSubCase cases[] = {
        {"Hello World", "world", "There", "Hello There"},
        {"abcabc", "b", "xy", "axycaxyc"},
        {"a-b-c", "-", "", "abc"},
        {"aaaa", "aa", "a", "aa"},
        {"aaaa", "a", "", "aa"},
        {"abab", "ab", "", "ab"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"aXb", "x", "X", "aXb"},
        {"ab", "a", "ab", "abb"},
        {"xaab", "ab", "b", "xb"},
        {cp1251("Москва МОСКВА москва"), cp1251("москва"), "X", cp1251("Москва МОСКВА X")},
        {"abcABC", "ABC", "x", "xx"},
        {"Hello", "HELLO", "bye", "bye"},
        {"1;2;3", ";", ", ", "1, 2, 3"},
        {"ab", "abc", "x", "ab"},
        {cp1251("Ёлка ёлка"), cp1251("ёлка"), cp1251("Ель"), cp1251("Ёлка Ель")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(repSub(c.text, c.search, c.replacement), c.expected)
            << utf8(c.text) << " / " << utf8(c.search) << " / " << utf8(c.replacement);
}

TEST(RepSub, NullAddressesReadAsEmptyTexts) {
    EXPECT_STREQ(sanvel().RepSub(nullptr, "a", "b"), "");
    EXPECT_STREQ(sanvel().RepSub("abc", nullptr, "x"), "abc");
    EXPECT_STREQ(sanvel().RepSub("abc", "b", nullptr), "ac");
}

TEST(RepSub, ResultsAtAndOverTheCapacity) {
    // Ends at exactly 5000 characters: returned whole.
    const std::string text = std::string(4990, 'a') + "0123456789";
    EXPECT_EQ(repSub(text, "5", "5"), text);
    EXPECT_EQ(repSub(std::string(4998, 'a') + "b", "b", "cd"), std::string(4998, 'a') + "cd");
    // Would end at 5001: the text comes back unchanged.
    EXPECT_EQ(repSub(text, "5", "55"), text);
    EXPECT_EQ(repSub(std::string(5000, 'a'), "a", "bb"), std::string(5000, 'a'));
    EXPECT_EQ(repSub(std::string(4999, 'a') + "b", "b", "cd"), std::string(4999, 'a') + "b");
    // A long text that shrinks to fit is replaced; one that does not is cut.
    EXPECT_EQ(repSub(std::string(8000, 'x') + "yy", "x", ""), std::string(4000, 'x') + "yy");
    EXPECT_EQ(repSub(std::string(12000, 'x'), "x", ""), std::string(5000, 'x'));
    EXPECT_EQ(repSub(std::string(6000, 'x'), "y", "z"), std::string(5000, 'x'));
    EXPECT_EQ(repSub(std::string(6000, 'x'), "x", "xy"), std::string(5000, 'x'));
}

TEST(RepSub, RunawayReplacementsReturnTheTextPromptly) {
    const RepSubCase cases[] = {
        {"a", "a", "ba", "a"},
        {"a", "a", "aa", "a"},
        {"a.b.c", ".", "..", "a.b.c"},
        {std::string(4000, 'a'), "a", "aa", std::string(4000, 'a')},
        {"A", "a", "Aa", "A"},
        {"a;b", ";", ";;", "a;b"},
    };
    // A replacement that never ended would hang here; the test runner's
    // time limit catches that.
    for (const auto& c : cases) EXPECT_EQ(repSub(c.text, c.search, c.replacement), c.expected) << c.text.substr(0, 20);
}

// Inputs drawn from small alphabets, where matches, overlaps and matches
// made by a replacement are common. The alphabets hold Latin letters in
// both cases, bytes one bit 0x20 away from a letter ("@", "`", "[", "{"),
// Cyrillic letters whose two cases also differ in that bit (which must not
// fold), and other bytes, so that a search text starts with each kind.
struct RandomInputs {
    explicit RandomInputs(std::uint32_t seed) : random(seed) {}

    std::string draw(std::size_t maxLength) {
        static const std::string alphabets[] = {
            "aA", "abAB", "ab;", "a b", cp1251("жЖa"), "aAb;" + cp1251("ж "), "mMoO@`", "zZ[{",
            cp1251("бБaA"), "\x80\xFF;" + cp1251("Ё"), "Aa" + cp1251("аА"),
        };
        const std::string& alphabet = alphabets[alphabetIndex % std::size(alphabets)];
        std::string s;
        const std::size_t length = random() % (maxLength + 1);
        for (std::size_t i = 0; i < length; ++i) s += alphabet[random() % alphabet.size()];
        return s;
    }

    // A replacement drawn on its own, or made from the search text, where
    // a replacement that starts, ends or nearly is the search text is.
    std::string replacementFor(const std::string& search) {
        switch (random() % 5) {
            case 0: return search + draw(2);
            case 1: return draw(2) + search;
            case 2: {
                std::string changed = search;
                if (!changed.empty()) changed[random() % changed.size()] ^= 0x20;
                return changed;
            }
            default: return draw(4);
        }
    }

    void next() { alphabetIndex = random(); }

    std::mt19937 random;
    std::size_t alphabetIndex = 0;
};

std::size_t caseCount(const char* variable, std::size_t fallback) {
    const char* value = std::getenv(variable);
    return value != nullptr ? std::strtoul(value, nullptr, 10) : fallback;
}

std::uint32_t seed() {
    const char* value = std::getenv("SANVEL_REPSUB_SEED");
    return value != nullptr ? static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10)) : 1251u;
}

// Whether the core, in an area of `capacity` bytes and with the given lent
// memory, gives what the literal passes give: their result, or the text
// cut to the capacity where they give up.
testing::AssertionResult agreesWithThePasses(const std::string& text, const std::string& search,
                                             const std::string& replacement, std::size_t capacity, Scratch scratch) {
    const auto expected = repSubByPasses(text, search, replacement, capacity);
    const std::string wanted = expected ? *expected : text.substr(0, capacity);
    std::string area(capacity + 1, '\0');
    ResultArea out(area.data(), capacity);
    replaceAll(text, search, replacement, out, scratch);
    if (out.view() == wanted) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "[" << text << "] [" << search << "] [" << replacement << "] gave ["
                                       << out.view() << "], the passes [" << wanted << "]";
}

// A small capacity makes the passes run past it often, so the core is
// compared with the literal passes at the edge of its area as well as inside;
// some texts are longer than the area and shrink into it or not, and some
// are long enough to be scanned a block at a time. The count is
// SANVEL_REPSUB_CASES (a long run: 300000 or more), the seed
// SANVEL_REPSUB_SEED.
TEST(RepSub, AgreesWithTheLiteralPassesOnRandomInputs) {
    RandomInputs inputs(seed());
    const std::size_t count = caseCount("SANVEL_REPSUB_CASES", 20000);
    constexpr std::size_t kCapacity = 40;
    alignas(8) unsigned char scratchBytes[256];
    for (std::size_t i = 0; i < count; ++i) {
        inputs.next();
        const std::string text = inputs.draw(i % 4 == 0 ? 90 : 30), search = inputs.draw(3);
        const std::string replacement = inputs.replacementFor(search);
        // Lent memory of three sizes: ample, too small (the call borrows
        // from the heap) and none.
        const std::size_t lent = i % 3 == 0 ? sizeof scratchBytes : (i % 3 == 1 ? 24 : 0);
        ASSERT_TRUE(agreesWithThePasses(text, search, replacement, kCapacity, Scratch{scratchBytes, lent}))
            << "case " << i;
    }
}

// Search texts of up to seventeen bytes, cut from the text itself with the
// case of some letters flipped, so that they match in many places, partly
// at the text's end, and across the sixteen bytes compared at once.
TEST(RepSub, LongerSearchTextsAgreeWithTheLiteralPasses) {
    RandomInputs inputs(seed() + 2);
    const std::size_t count = caseCount("SANVEL_REPSUB_CASES", 20000) / 4;
    constexpr std::size_t kCapacity = 120;
    for (std::size_t i = 0; i < count; ++i) {
        inputs.next();
        const std::string text = inputs.draw(100);
        if (text.size() < 2) continue;
        const std::size_t length = 2 + inputs.random() % (text.size() < 17 ? text.size() - 1 : 16);
        std::string search = text.substr(inputs.random() % (text.size() - length + 1), length);
        for (char& c : search)
            if (inputs.random() % 4 == 0 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) c ^= 0x20;
        const std::string replacement = inputs.replacementFor(search);
        ASSERT_TRUE(agreesWithThePasses(text, search, replacement, kCapacity, Scratch{nullptr, 0})) << "case " << i;
    }
}

// Search texts of 17 to 48 bytes, made the same way: compared sixteen bytes
// at a time past their first sixteen, the last sixteen overlapping the ones
// before.
TEST(RepSub, SearchTextsLongerThanABlockAgreeWithTheLiteralPasses) {
    RandomInputs inputs(seed() + 4);
    const std::size_t count = caseCount("SANVEL_REPSUB_CASES", 20000) / 4;
    constexpr std::size_t kCapacity = 160;
    for (std::size_t i = 0; i < count; ++i) {
        inputs.next();
        const std::string text = inputs.draw(150);
        if (text.size() < 17) continue;
        const std::size_t length = 17 + inputs.random() % (text.size() < 48 ? text.size() - 16 : 32);
        std::string search = text.substr(inputs.random() % (text.size() - length + 1), length);
        for (char& c : search)
            if (inputs.random() % 4 == 0 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) c ^= 0x20;
        // A changed last byte makes places that agree up to the very end.
        if (i % 3 == 0) search.back() ^= 0x01;
        const std::string replacement = inputs.replacementFor(search);
        ASSERT_TRUE(agreesWithThePasses(text, search, replacement, kCapacity, Scratch{nullptr, 0})) << "case " << i;
    }
}

// Search texts of 17 to 255 bytes over two or three letters, in texts made
// of pieces of them and runs of one letter: long partial matches at every
// place (which the search answers without comparing the whole search text
// at each), and replacements that make the next match one byte on, one
// byte back or across their own edges, so that the passes chain, step back
// past the first match and slide; the capacity makes runaways give up.
TEST(RepSub, LongSearchTextsInChainsAgreeWithTheLiteralPasses) {
    std::mt19937 random(seed() + 5);
    const auto letters = [](std::size_t n, char c) { return std::string(n, c); };
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    constexpr std::size_t kCapacity = 400;
    // The three chains and the near-miss at lengths around the automaton's
    // limits, the shapes that cost most: sliding, runaway, stepping back.
    for (std::size_t m : {17, 18, 40, 100, 254, 255}) {
        const std::string search = letters(m - 1, 'a') + "b";
        const std::string cases[][3] = {
            {letters(m - 1, 'a') + letters(60, 'b'), search, letters(m, 'a')},
            {search, search, letters(m, 'a') + "b"},
            {letters(kCapacity - 1, 'A') + "b", search, letters(m - 2, 'a') + "bc"},
            {letters(m + 30, 'a') + "b", search, letters(m - 2, 'a') + "bc"},
            {letters(kCapacity, 'a'), search, "x"},
            {letters(kCapacity, 'a') + search, search, ""},
        };
        for (const auto& c : cases)
            ASSERT_TRUE(agreesWithThePasses(c[0], c[1], c[2], kCapacity + 300, Scratch{nullptr, 0})) << "m " << m;
    }
    const std::size_t count = caseCount("SANVEL_REPSUB_CASES", 20000) / 40;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string alphabet = i % 3 == 0 ? "ab" : (i % 3 == 1 ? "aAb" : "abc");
        const auto draw = [&](std::size_t n) {
            std::string t;
            for (std::size_t k = 0; k < n; ++k) t += alphabet[pick(alphabet.size())];
            return t;
        };
        // Periodic search texts (a piece repeated, one byte changed or added)
        // and runs of "a" with a few other letters.
        std::string search;
        const std::size_t m = 17 + pick(i % 5 == 0 ? 239 : 60);
        if (i % 2 == 0) {
            const std::string piece = draw(1 + pick(4));
            while (search.size() < m) search += piece;
            search.resize(m);
        } else {
            search = letters(m, 'a');
            for (std::size_t k = pick(3) + 1; k > 0; --k) search[pick(m)] = alphabet[pick(alphabet.size())];
        }
        if (pick(2) == 0) search[pick(m)] = alphabet[pick(alphabet.size())];
        std::string replacement;
        switch (pick(5)) {
            case 0: replacement = search.substr(1) + draw(1 + pick(2)); break;
            case 1: replacement = draw(1) + search.substr(0, m - 1 - pick(2)); break;
            case 2: replacement = letters(m - 1 + pick(3), search[0]) + search.substr(m - 1); break;
            case 3: replacement = search.substr(0, pick(m)); break;
            default: replacement = draw(pick(m + 2)); break;
        }
        std::string text;
        while (text.size() < 300) {
            switch (pick(3)) {
                case 0: text += search; break;
                case 1: text += letters(pick(m + 2), search[0]); break;
                default: {
                    std::string near = search;
                    near[pick(m)] ^= alphabet.size() > 2 && pick(2) ? 0x20 : 0x03;
                    text += near;
                }
            }
        }
        ASSERT_TRUE(agreesWithThePasses(text, search, replacement, kCapacity, Scratch{nullptr, 0}))
            << "case " << i;
    }
}

// A replacement as long as the search text: the rewritten text takes the
// whole of its working area, so the pieces that the passes move back and
// forth overlap where they are moved from and to.
TEST(RepSub, PassesInAnAreaTheTextFills) {
    constexpr std::size_t kCapacity = 40;
    const auto agree = [](const std::string& text, const std::string& search, const std::string& replacement) {
        return agreesWithThePasses(text, search, replacement, kCapacity, Scratch{nullptr, 0});
    };
    // Moves of nine bytes or more onto bytes of their own.
    EXPECT_TRUE(agree("baABAAabBbaBBAaBAaaBABAbABBAB", "AbB", "bBb"));
    EXPECT_TRUE(agree("BbbbAaBbBbabBbBbB", "aBBbBb", "BABbBb"));

    RandomInputs inputs(seed() + 3);
    const std::size_t count = caseCount("SANVEL_REPSUB_CASES", 20000);
    for (std::size_t i = 0; i < count; ++i) {
        inputs.next();
        const std::string text = inputs.draw(kCapacity), search = inputs.draw(8);
        std::string replacement = inputs.replacementFor(search).substr(0, search.size());
        while (replacement.size() < search.size()) replacement += search[replacement.size()];
        ASSERT_TRUE(agree(text, search, replacement)) << "case " << i;
    }
}

// The same through the exported entry point and its full capacity, on texts
// long enough that the passes revisit and slide a lot. The replacement is at
// most as long as the search text: a runaway would take the literal passes
// far too long to reach 5000 characters (the test above covers runaways).
TEST(RepSub, EntryPointAgreesWithTheLiteralPasses) {
    RandomInputs inputs(seed() + 1);
    const std::size_t count = caseCount("SANVEL_REPSUB_ENTRY_CASES", 300);
    for (std::size_t i = 0; i < count; ++i) {
        inputs.next();
        const std::string text = inputs.draw(300), search = inputs.draw(3);
        const std::string replacement = inputs.draw(4).substr(0, search.size());
        const auto expected = repSubByPasses(text, search, replacement, 5000);
        ASSERT_EQ(repSub(text, search, replacement), expected ? *expected : text)
            << "case " << i << ": [" << text << "] [" << search << "] [" << replacement << "]";
    }
}

}  // namespace
}  // namespace sanvel::test
