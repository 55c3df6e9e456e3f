#include "person/palata.h"

#include <cstdint>
#include <cstring>

namespace sanvel {

namespace {

// Sixteen bytes at a time with the compilers' vector extensions: a list is
// walked block by block, counting its separators, so that an item near the
// end of a long list costs about as much as reading the list once.
using Block = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kBlock = sizeof(Block);

int separatorsIn(const char* bytes) noexcept {
    Block b;
    std::memcpy(&b, bytes, kBlock);
    const Block found = (Block)(b == ';') & 1;
    std::uint64_t halves[2];
    std::memcpy(halves, &found, kBlock);
    // Each byte is 0 or 1; a multiplication adds the eight bytes of a half
    // into its top byte (a portable popcount of this shape).
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    return static_cast<int>(((halves[0] + halves[1]) * kOnes) >> 56);
}

// Offset just past the (skip + 1)-th ";" of s, or npos.
std::size_t afterSeparator(Bytes s, int skip) noexcept {
    std::size_t i = 0;
    for (; i + kBlock <= s.size(); i += kBlock) {
        const int count = separatorsIn(s.data() + i);
        if (count > skip) break;
        skip -= count;
    }
    for (; i < s.size(); ++i) {
        if (s[i] == ';' && skip-- == 0) return i + 1;
    }
    return Bytes::npos;
}

}  // namespace

void listItem(Bytes list, std::int16_t item, ResultArea& out) noexcept {
    if (item < 1) return;
    // Items 1 to item - 1 are skipped whole; the chosen one ends at the next ";".
    const std::size_t start = item == 1 ? 0 : afterSeparator(list, item - 2);
    if (start == Bytes::npos) return;
    const Bytes rest = list.substr(start);
    const Position end = find(";", rest);
    if (end == 0) return;
    out.append(substring(substring(rest, 1, end - 1), 1, kPalataItemLimit));
}

}  // namespace sanvel
