// Sixteen bytes at a time: the few operations Lower, GetPalata and RepSub
// need, in two implementations side by side with the same names.
//   - Sse2Blocks: SSE2 instructions through <emmintrin.h> (GCC or Clang on
//     x86 or x86-64 with SSE2: every x86-64 processor, and the x86 DLL,
//     which is built for SSE2);
//   - PortableBlocks: plain C++20, sixteen bytes in an array and a loop for
//     each operation, for every other processor and compiler.
// Blocks is the one the build uses: Sse2Blocks unless SANVEL_PORTABLE is
// defined (CMake's option SANVEL_PORTABLE, which CMake also sets where the
// vector path cannot be built) or the compiler offers no SSE2.
// A lane holds one byte; a lane of a test's result is 0xFF where the test
// holds and 0 where it does not. Every function is always inlined, so that
// no block crosses a call.
#ifndef SANVEL_BOUNDARY_BLOCK_H
#define SANVEL_BOUNDARY_BLOCK_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if !defined(SANVEL_PORTABLE) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define SANVEL_BLOCK_SSE2 1
#include <emmintrin.h>
#endif

namespace sanvel {

inline constexpr std::size_t kBlock = 16;

#if defined(__GNUC__) || defined(__clang__)
#define SANVEL_BLOCK_INLINE [[gnu::always_inline]] inline
#else
#define SANVEL_BLOCK_INLINE inline
#endif

// Each operation is documented here by the SSE2 instruction it stands for.
struct PortableBlocks {
    struct Block {
        std::array<unsigned char, kBlock> lanes;
    };

    // The sixteen bytes from `from` on, at any alignment (movdqu).
    SANVEL_BLOCK_INLINE static Block load(const void* from) noexcept {
        Block b;
        std::memcpy(b.lanes.data(), from, kBlock);
        return b;
    }

    // The n bytes (at most sixteen) from `from` on, zero past them; only
    // those n bytes are read.
    SANVEL_BLOCK_INLINE static Block loadFew(const void* from, std::size_t n) noexcept {
        Block b{};
        std::memcpy(b.lanes.data(), from, n);
        return b;
    }

    // The sixteen bytes written to `to`, at any alignment (movdqu).
    SANVEL_BLOCK_INLINE static void store(void* to, Block b) noexcept { std::memcpy(to, b.lanes.data(), kBlock); }

    // The byte in every lane (movd, then pshufd).
    SANVEL_BLOCK_INLINE static Block splat(unsigned char byte) noexcept {
        Block b;
        b.lanes.fill(byte);
        return b;
    }

    // Set where the lanes are equal (pcmpeqb).
    SANVEL_BLOCK_INLINE static Block equal(Block a, Block b) noexcept {
        Block r;
        for (std::size_t i = 0; i < kBlock; ++i) r.lanes[i] = a.lanes[i] == b.lanes[i] ? 0xFF : 0;
        return r;
    }

    // Set where the byte lies in first .. first + count - 1, count from 1 to
    // 256 (psubb, pminub, pcmpeqb: the difference, unsigned, is below count).
    SANVEL_BLOCK_INLINE static Block inRange(Block b, unsigned char first, unsigned count) noexcept {
        Block r;
        for (std::size_t i = 0; i < kBlock; ++i)
            r.lanes[i] = static_cast<unsigned char>(b.lanes[i] - first) < count ? 0xFF : 0;
        return r;
    }

    // The lanes added, each modulo 256 (paddb).
    SANVEL_BLOCK_INLINE static Block add(Block a, Block b) noexcept {
        Block r;
        for (std::size_t i = 0; i < kBlock; ++i) r.lanes[i] = static_cast<unsigned char>(a.lanes[i] + b.lanes[i]);
        return r;
    }

    // The bits of either (por).
    SANVEL_BLOCK_INLINE static Block bitOr(Block a, Block b) noexcept {
        Block r;
        for (std::size_t i = 0; i < kBlock; ++i) r.lanes[i] = a.lanes[i] | b.lanes[i];
        return r;
    }

    // The bits of both (pand).
    SANVEL_BLOCK_INLINE static Block bitAnd(Block a, Block b) noexcept {
        Block r;
        for (std::size_t i = 0; i < kBlock; ++i) r.lanes[i] = a.lanes[i] & b.lanes[i];
        return r;
    }

    // The bits of b that are clear in a (pandn).
    SANVEL_BLOCK_INLINE static Block bitAndNot(Block a, Block b) noexcept {
        Block r;
        for (std::size_t i = 0; i < kBlock; ++i) r.lanes[i] = static_cast<unsigned char>(~a.lanes[i] & b.lanes[i]);
        return r;
    }

    // One bit per lane, lane 0 lowest: the lane's top bit (pmovmskb).
    SANVEL_BLOCK_INLINE static std::uint32_t laneMask(Block b) noexcept {
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < kBlock; ++i) bits |= static_cast<std::uint32_t>(b.lanes[i] >> 7) << i;
        return bits;
    }
};

#if defined(SANVEL_BLOCK_SSE2)
// The same operations, each by its instruction's intrinsic.
struct Sse2Blocks {
    using Block = __m128i;

    SANVEL_BLOCK_INLINE static Block load(const void* from) noexcept {
        return _mm_loadu_si128(static_cast<const __m128i*>(from));
    }

    // Built in registers from at most two 64-bit numbers (movq, movq,
    // punpcklqdq): bytes stored one by one, or by a copy of a length known
    // only at run time, and read back as one block stall the processor for
    // longer than a short text takes to go through.
    SANVEL_BLOCK_INLINE static Block loadFew(const void* from, std::size_t n) noexcept {
        const auto* bytes = static_cast<const unsigned char*>(from);
        // Up to eight bytes as one number, the first byte lowest (x86 is little-endian).
        const auto word = [](const unsigned char* at, std::size_t count) -> std::uint64_t {
            if (count >= 4) {
                std::uint32_t head, tail;
                std::memcpy(&head, at, 4);
                std::memcpy(&tail, at + count - 4, 4);
                return head | std::uint64_t{tail} << (8 * (count - 4));
            }
            std::uint64_t w = 0;
            for (std::size_t j = 0; j < count; ++j) w |= std::uint64_t{at[j]} << (8 * j);
            return w;
        };
        const std::uint64_t low = word(bytes, n < 8 ? n : 8);
        const std::uint64_t high = n > 8 ? word(bytes + 8, n - 8) : 0;
        return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
    }

    SANVEL_BLOCK_INLINE static void store(void* to, Block b) noexcept {
        _mm_storeu_si128(static_cast<__m128i*>(to), b);
    }

    // Spread from a 32-bit number: a byte stored and read back as four
    // stalls the processor, where four read back as four do not.
    SANVEL_BLOCK_INLINE static Block splat(unsigned char byte) noexcept {
        return _mm_set1_epi32(static_cast<int>(byte * 0x01010101u));
    }

    SANVEL_BLOCK_INLINE static Block equal(Block a, Block b) noexcept { return _mm_cmpeq_epi8(a, b); }

    SANVEL_BLOCK_INLINE static Block inRange(Block b, unsigned char first, unsigned count) noexcept {
        const Block difference = _mm_sub_epi8(b, splat(first));
        return _mm_cmpeq_epi8(_mm_min_epu8(difference, splat(static_cast<unsigned char>(count - 1))), difference);
    }

    SANVEL_BLOCK_INLINE static Block add(Block a, Block b) noexcept { return _mm_add_epi8(a, b); }
    SANVEL_BLOCK_INLINE static Block bitOr(Block a, Block b) noexcept { return _mm_or_si128(a, b); }
    SANVEL_BLOCK_INLINE static Block bitAnd(Block a, Block b) noexcept { return _mm_and_si128(a, b); }
    SANVEL_BLOCK_INLINE static Block bitAndNot(Block a, Block b) noexcept { return _mm_andnot_si128(a, b); }

    SANVEL_BLOCK_INLINE static std::uint32_t laneMask(Block b) noexcept {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(b));
    }
};

using Blocks = Sse2Blocks;
inline constexpr const char* kBlockImplementation = "sse2";
#else
using Blocks = PortableBlocks;
inline constexpr const char* kBlockImplementation = "portable";
#endif

using Block = Blocks::Block;

}  // namespace sanvel

#endif
