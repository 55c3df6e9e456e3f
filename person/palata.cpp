#include "person/palata.h"

#include <bit>
#include <cstdint>

#include "boundary/block.h"

namespace sanvel {

namespace {

// A list is walked a block of sixteen bytes at a time, counting its
// separators, so that an item near the end of a long list costs about as
// much as reading the list once.

// One bit for each of the sixteen bytes from `bytes` on that is ";".
[[gnu::always_inline]] inline std::uint32_t separatorBits(const char* bytes) noexcept {
    return Blocks::laneMask(Blocks::equal(Blocks::load(bytes), Blocks::splat(';')));
}

// Offset just past the (skip + 1)-th ";" of s, or npos. Four blocks are
// counted together, then single blocks, then bytes.
std::size_t afterSeparator(Bytes s, int skip) noexcept {
    std::size_t i = 0;
    const char* data = s.data();
    for (; i + 4 * kBlock <= s.size(); i += 4 * kBlock) {
        const std::uint64_t bits = separatorBits(data + i) | std::uint64_t{separatorBits(data + i + kBlock)} << 16 |
                                   std::uint64_t{separatorBits(data + i + 2 * kBlock)} << 32 |
                                   std::uint64_t{separatorBits(data + i + 3 * kBlock)} << 48;
        const int count = std::popcount(bits);
        if (count > skip) break;
        skip -= count;
    }
    for (; i + kBlock <= s.size(); i += kBlock) {
        const int count = std::popcount(separatorBits(data + i));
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
