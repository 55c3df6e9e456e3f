// Sixteen bytes at a time with the compilers' vector extensions (GCC and
// Clang): SSE2 on x86-64 and in the x86 DLL, plain code elsewhere. The
// helpers are always inlined, so that no vector value crosses a call.
#ifndef SANVEL_BOUNDARY_BLOCK_H
#define SANVEL_BOUNDARY_BLOCK_H

#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sanvel {

using Block = unsigned char __attribute__((vector_size(16)));
inline constexpr std::size_t kBlock = sizeof(Block);

// The sixteen bytes from `from` on, at any alignment.
[[gnu::always_inline]] inline Block loadBlock(const void* from) noexcept {
    Block b;
    std::memcpy(&b, from, kBlock);
    return b;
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
