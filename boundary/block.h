// Sixteen bytes at a time with the compilers' vector extensions (GCC and
// Clang): SSE2 on x86-64 and in the x86 DLL, plain code elsewhere. The
// helpers are always inlined, so that no vector value crosses a call.
#ifndef SANVEL_BOUNDARY_BLOCK_H
#define SANVEL_BOUNDARY_BLOCK_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sanvel {

// Which code the block helpers compile to, for the tests to report.
#if defined(__SSE2__)
inline constexpr const char* kBlockImplementation = "sse2";
#else
inline constexpr const char* kBlockImplementation = "portable";
#endif

using Block = unsigned char __attribute__((vector_size(16)));
inline constexpr std::size_t kBlock = sizeof(Block);

// The sixteen bytes from `from` on, at any alignment.
[[gnu::always_inline]] inline Block loadBlock(const void* from) noexcept {
    Block b;
    std::memcpy(&b, from, kBlock);
    return b;
}

// The n bytes (at most sixteen) from `from` on, zero past them. Built in
// registers: bytes stored one by one, or by a copy of a length known only
// at run time, and read back as one block stall the processor for longer
// than a short text takes to go through.
[[gnu::always_inline]] inline Block loadShortBlock(const void* from, std::size_t n) noexcept {
    const auto* bytes = static_cast<const unsigned char*>(from);
#if defined(__SSE2__)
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
    return reinterpret_cast<Block>(_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
#else
    Block b{};
    for (std::size_t j = 0; j < n; ++j) b[j] = bytes[j];
    return b;
#endif
}

// One bit per lane, set where the lane is set (lanes are all ones or all
// zeros). SSE2 has an instruction for it, which the vector extensions do
// not reach; elsewhere the lanes are gathered through two 64-bit halves.
[[gnu::always_inline]] inline std::uint32_t laneBits(Block hits) noexcept {
#if defined(__SSE2__)
    return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(hits)));
#else
    std::uint64_t halves[2];
    std::memcpy(halves, &hits, kBlock);
    std::uint32_t bits = 0;
    for (std::size_t half = 0; half < 2; ++half)
        for (std::size_t lane = 0; lane < 8; ++lane) {
            const std::size_t shift = std::endian::native == std::endian::little ? lane * 8 : (7 - lane) * 8;
            if ((halves[half] >> shift) & 1) bits |= std::uint32_t{1} << (half * 8 + lane);
        }
    return bits;
#endif
}

// The byte in every lane. Spread from a 32-bit number: the compiler may pass
// a value to the vector unit through memory, and a byte stored and read back
// as four stalls the processor, where four read back as four do not.
[[gnu::always_inline]] inline Block splat(unsigned char byte) noexcept {
#if defined(__SSE2__)
    return reinterpret_cast<Block>(_mm_set1_epi32(static_cast<int>(byte * 0x01010101u)));
#else
    return Block{} + byte;
#endif
}

}  // namespace sanvel

#endif
