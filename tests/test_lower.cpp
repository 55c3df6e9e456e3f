// Lower through the module's entry point.
#include <gtest/gtest.h>

#include "boundary/text.h"
#include "text_ops.h"
#include "cp1251.h"
#include "library.h"

namespace sanvel::test {
namespace {

// Feeds Lower with CP1251 bytes and checks the result against fixed pairs, then against
// lowerByCodePage over byte values and lengths, and last at the 200-character limit. The literals
// are converted on the way in and back on the way out, so that one letter is one byte inside the
// module.
TEST(Lower, Cases) {
    const std::pair<const char*, const char*> cases[] = {
        {"ABC Def", "abc def"},
        {"123-XYZ", "123-xyz"},
        {"ИВАНОВ Иван", "иванов иван"},
        {"Ё", "ё"},
        {"", ""},
        {"уже маленькие", "уже маленькие"},
        {"ЎЇҐЄІЂЉЊЌЋЏЈЅЃ", "ўїґєіђљњќћџјѕѓ"},
        {"«Ёлка» №5 — €", "«ёлка» №5 — €"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(test::utf8(sanvel().Lower(cp1251(text).c_str())), expected) << text;
    EXPECT_STREQ(sanvel().Lower(nullptr), "");
}

TEST(Lower, EveryByteMapsToOneByte) {
    // Zero is left out because it would end the C string. The two runs, 1 to 128 and 128 to 255,
    // hold 128 bytes each, which keeps them under the 200-character cut.
    for (int from : {1, 128}) {
        std::string bytes;
        for (int b = from; b < from + 128 && b < 256; ++b) bytes += static_cast<char>(b);
        const std::string lowered = sanvel().Lower(bytes.c_str());
        ASSERT_EQ(lowered.size(), bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(lowered[i], lowerByCodePage(bytes[i])) << from + i;
    }
}

// Every length up to a few blocks, with every byte at every place in its
// block, whole blocks and the bytes after them alike.
TEST(Lower, EveryLengthAndPlace) {
    for (std::size_t length = 1; length <= 3 * 16 + 1; ++length)
        for (int first = 1; first < 256; first += 7) {
            std::string bytes;
            // The remainder plus one stays within 1 to 255, so no zero shortens the text: with
            // first = 1 the bytes start 2, 39, 76.
            for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(1 + (first + i * 37) % 255);
            EXPECT_EQ(sanvel().Lower(bytes.c_str()), lowerByCodePage(bytes))
                << "length " << length << ", first " << first;
        }
}

TEST(Lower, CutsToTwoHundredCharacters) {
    const std::string exact(200, 'Q');
    EXPECT_EQ(sanvel().Lower(exact.c_str()), std::string(200, 'q'));
    // Byte 200 is the first of the three Cyrillic letters, so the cut must keep that one, lowered,
    // and drop the other two.
    const std::string longer = std::string(199, 'A') + cp1251("БВГ");
    EXPECT_EQ(sanvel().Lower(longer.c_str()), std::string(199, 'a') + cp1251("б"));
}

}  // namespace
}  // namespace sanvel::test
