// The block operations of boundary/block.h, each against what it is said to
// do byte by byte, for every implementation this build compiles (both on
// x86 and x86-64; the portable one alone elsewhere), so the two agree.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "boundary/block.h"

namespace sanvel::test {
namespace {

using Lanes = std::array<unsigned char, kBlock>;

// Each typed test runs once for every implementation in Implementations. The fixture carries bytes
// between plain arrays and that implementation's Block with load and store, so nearly every lane
// expectation rests on those two being right. Expected values are worked out byte by byte from the
// arrays, and the implementations are not compared with each other: they agree because each
// matches the same bytewise form. The untyped test at the end checks which implementation the
// build has chosen as its default.
template <typename Implementation>
class BlockOperations : public testing::Test {
protected:
    using Block = typename Implementation::Block;

    static Block blockOf(const Lanes& lanes) { return Implementation::load(lanes.data()); }
    // The array starts uninitialised, so store has to fill all kBlock bytes before it is returned.
    static Lanes lanesOf(Block b) {
        Lanes lanes;
        Implementation::store(lanes.data(), b);
        return lanes;
    }

    // Blocks of random bytes, and of the bytes at the edges of the ranges
    // the functions test (0x00, 0x1F/0x20, "@"/"A", "Z"/"[", "`"/"a",
    // "z"/"{", 0x7F/0x80, 0xBF/0xC0, 0xDF/0xE0, 0xFF).
    static std::vector<Lanes> samples() {
        std::vector<Lanes> all;
        const unsigned char edges[] = {0x00, 0x1F, 0x20, 0x40, 0x41, 0x5A, 0x5B, 0x60, 0x61, 0x7A,
                                       0x7B, 0x7F, 0x80, 0xBF, 0xC0, 0xDF, 0xE0, 0xFF};
        // Six blocks start at edges 0, 3, ... 15 and wrap round the 18 values, so an edge byte
        // turns up in different lanes.
        for (std::size_t start = 0; start < std::size(edges); start += 3) {
            Lanes lanes;
            for (std::size_t i = 0; i < kBlock; ++i) lanes[i] = edges[(start + i) % std::size(edges)];
            all.push_back(lanes);
        }
        // The fixed seed gives the same blocks in every run, so the sample index in a failure
        // message can be reproduced.
        std::mt19937 random(1251);
        for (int n = 0; n < 200; ++n) {
            Lanes lanes;
            for (auto& lane : lanes) lane = static_cast<unsigned char>(random());
            // Some lanes equal across the samples, for the comparisons.
            if (n % 2 == 0) lanes[random() % kBlock] = 'A';
            all.push_back(lanes);
        }
        return all;
    }
};

using Implementations = testing::Types<PortableBlocks
#if defined(SANVEL_BLOCK_SSE2)
                                       ,
                                       Sse2Blocks
#endif
                                       >;
struct ImplementationName {
    template <typename Implementation>
    static std::string GetName(int) {
        // Whatever is not PortableBlocks is named Sse2; a third implementation needs its own
        // branch here.
        return std::is_same_v<Implementation, PortableBlocks> ? "Portable" : "Sse2";
    }
};
TYPED_TEST_SUITE(BlockOperations, Implementations, ImplementationName);

TYPED_TEST(BlockOperations, LoadAndStoreKeepTheBytesAtAnyAlignment) {
    unsigned char source[kBlock + 7], target[kBlock + 7];
    // The step 37 is odd, so no two source bytes are equal and a copy shifted by one shows. None
    // of them is the filler 0xEE either.
    for (std::size_t i = 0; i < sizeof source; ++i) source[i] = static_cast<unsigned char>(i * 37 + 5);
    for (std::size_t offset = 0; offset < 8; ++offset) {
        std::memset(target, 0xEE, sizeof target);
        // The store address moves down as the load address moves up, from target + 7 at offset 0
        // to target + 0 at offset 7, which is why both buffers have 7 spare bytes.
        TypeParam::store(target + 7 - offset, TypeParam::load(source + offset));
        EXPECT_EQ(std::memcmp(target + 7 - offset, source + offset, kBlock), 0) << offset;
        // Nothing outside the sixteen bytes is written.
        for (std::size_t i = 0; i < 7 - offset; ++i) EXPECT_EQ(target[i], 0xEE) << offset;
    }
}

TYPED_TEST(BlockOperations, LoadFewReadsItsBytesOnlyAndZeroesTheRest) {
    for (std::size_t n = 0; n <= kBlock; ++n) {
        // The n bytes at the end of a heap block: AddressSanitizer catches a
        // read past them.
        const auto block = std::make_unique<unsigned char[]>(kBlock);
        // With n = 0 this points just past the allocation, so not even one byte may be read.
        unsigned char* bytes = block.get() + (kBlock - n);
        // The values run from 0xF0 down and never reach 0, so a loaded lane can't pass for a
        // zeroed one.
        for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(0xF0 - i);
        const Lanes lanes = this->lanesOf(TypeParam::loadFew(bytes, n));
        for (std::size_t i = 0; i < kBlock; ++i)
            EXPECT_EQ(lanes[i], i < n ? static_cast<unsigned char>(0xF0 - i) : 0) << n << " bytes, lane " << i;
    }
}

TYPED_TEST(BlockOperations, SplatPutsTheByteInEveryLane) {
    for (int byte : {0x00, 0x01, 0x3B, 0x7F, 0x80, 0xFF}) {
        Lanes expected;
        expected.fill(static_cast<unsigned char>(byte));
        EXPECT_EQ(this->lanesOf(TypeParam::splat(static_cast<unsigned char>(byte))), expected) << byte;
    }
}

TYPED_TEST(BlockOperations, LaneTestsAndBitOperationsAgreeWithTheirBytewiseForms) {
    // The fixture is a dependent base in a typed test, so its members are found only through
    // this->.
    const std::vector<Lanes> all = this->samples();
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Lanes& a = all[k];
        // With 206 samples, 7k + 1 pairs each block with a different one and uses each as b once.
        // A sample count divisible by 7 would lose that.
        const Lanes& b = all[(k * 7 + 1) % all.size()];
        const auto blockA = this->blockOf(a), blockB = this->blockOf(b);
        const Lanes equal = this->lanesOf(TypeParam::equal(blockA, blockB));
        const Lanes either = this->lanesOf(TypeParam::bitOr(blockA, blockB));
        const Lanes both = this->lanesOf(TypeParam::bitAnd(blockA, blockB));
        // The first operand is the one complemented: 0xF0 and 0xFF give 0x0F, and swapping them
        // would give 0.
        const Lanes bOnly = this->lanesOf(TypeParam::bitAndNot(blockA, blockB));
        const Lanes sum = this->lanesOf(TypeParam::add(blockA, blockB));
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            EXPECT_EQ(equal[i], a[i] == b[i] ? 0xFF : 0x00) << k << ", lane " << i;
            EXPECT_EQ(either[i], a[i] | b[i]) << k << ", lane " << i;
            EXPECT_EQ(both[i], a[i] & b[i]) << k << ", lane " << i;
            EXPECT_EQ(bOnly[i], static_cast<unsigned char>(~a[i] & b[i])) << k << ", lane " << i;
            // The sum is taken in int and then reduced, so 0xFF + 0x01 expects 0: lanes wrap, with
            // no saturation and no carry into the next lane.
            EXPECT_EQ(sum[i], (a[i] + b[i]) % 256) << k << ", lane " << i;
            if (a[i] >= 0x80) mask |= 1u << i;
        }
        // Lane 0 is the lowest bit, and the whole value is compared, so no bit beyond the last
        // lane may be set.
        EXPECT_EQ(TypeParam::laneMask(blockA), mask) << k;
    }
}

TYPED_TEST(BlockOperations, InRangeHoldsFromTheFirstByteForCountBytes) {
    // The ranges the functions test, and the widest and narrowest ones.
    const std::pair<unsigned char, unsigned> ranges[] = {
        {'A', 26}, {'a', 26}, {0xC0, 32}, {0x80, 0x40}, {0x00, 1}, {0xFF, 1}, {0xF0, 0x20}, {0x00, 256}, {0x01, 255},
    };
    for (const Lanes& lanes : this->samples()) {
        // The count is wider than a byte because 256, the full range, has to fit.
        for (const auto& [first, count] : ranges) {
            const Lanes in = this->lanesOf(TypeParam::inRange(this->blockOf(lanes), first, count));
            for (std::size_t i = 0; i < kBlock; ++i) {
                // Counted from `first` on, wrapping past 0xFF.
                const bool inside = (lanes[i] - first + 256) % 256 < static_cast<int>(count);
                // For first 0xF0 and count 0x20, byte 0x05 lies 21 places on and is inside, while
                // 0x10 lies 32 on and is outside.
                EXPECT_EQ(in[i], inside ? 0xFF : 0x00)
                    << "byte " << int{lanes[i]} << ", range " << int{first} << " + " << count;
            }
        }
    }
}

TEST(BlockImplementation, IsTheOneTheBuildAskedFor) {
#if defined(SANVEL_PORTABLE)
    // SANVEL_PORTABLE is tested first, so it decides even where the compiler offers SSE2.
    EXPECT_STREQ(kBlockImplementation, "portable");
#elif defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    EXPECT_STREQ(kBlockImplementation, "sse2");
#else
    EXPECT_STREQ(kBlockImplementation, "portable");
#endif
}

}  // namespace
}  // namespace sanvel::test
