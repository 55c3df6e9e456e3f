#include "person/palata.h"

#include <cstdint>

#include "boundary/block.h"

namespace sanvel {

namespace {

// A list is walked a block of sixteen bytes at a time, counting its
// separators, so that an item near the end of a long list costs about as
// much as reading the list once.

// Each lane of the result is 1 where the byte is ";".
[[gnu::always_inline]] inline Block separatorFlags(const char* bytes) noexcept {
    return Blocks::bitAnd(Blocks::equal(Blocks::load(bytes), Blocks::splat(';')), Blocks::splat(1));
}

// The sum of the lanes (at most 255 in all).
[[gnu::always_inline]] inline int laneSum(Block lanes) noexcept {
    std::uint64_t halves[2];
    Blocks::store(halves, lanes);
    // A multiplication adds the eight bytes of a word into its top byte.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    return static_cast<int>(((halves[0] + halves[1]) * kOnes) >> 56);
}

// Offset just past the (skip + 1)-th ";" of s, or npos. Four blocks are
// counted together, then single blocks, then bytes.
std::size_t afterSeparator(Bytes s, int skip) noexcept {
    std::size_t i = 0;
    const char* data = s.data();
    for (; i + 4 * kBlock <= s.size(); i += 4 * kBlock) {
        const int count = laneSum(Blocks::add(Blocks::add(separatorFlags(data + i), separatorFlags(data + i + kBlock)),
                                              Blocks::add(separatorFlags(data + i + 2 * kBlock),
                                                          separatorFlags(data + i + 3 * kBlock))));
        if (count > skip) break;
        skip -= count;
    }
    for (; i + kBlock <= s.size(); i += kBlock) {
        const int count = laneSum(separatorFlags(data + i));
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
