// Sixteen bytes at a time with the compilers' vector extensions (GCC and
// Clang): SSE2 on x86-64 and in the x86 DLL, plain code elsewhere. The
// helpers are always inlined, so that no vector value crosses a call.
#ifndef SANVEL_BOUNDARY_BLOCK_H
#define SANVEL_BOUNDARY_BLOCK_H

#include <cstddef>
#include <cstring>

namespace sanvel {

using Block = unsigned char __attribute__((vector_size(16)));
inline constexpr std::size_t kBlock = sizeof(Block);

// The sixteen bytes from `from` on, at any alignment.
[[gnu::always_inline]] inline Block loadBlock(const void* from) noexcept {
    Block b;
    std::memcpy(&b, from, kBlock);
    return b;
}

}  // namespace sanvel

#endif
