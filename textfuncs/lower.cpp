#include "textfuncs/lower.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "boundary/block.h"

namespace sanvel {

namespace {

// A row's name is lowered a block of sixteen bytes at a time: in two or
// three steps instead of thirty.

// Lowers a block of sixteen bytes, read from `from`, into `to`: the two
// plain ranges with vector arithmetic, and, only if the block has bytes of
// 0x80..0xBF, those from the table.
[[gnu::always_inline]] inline void lowerBlock(Block b, const unsigned char* from, unsigned char* to) noexcept {
    const Block latin = Blocks::inRange(b, 'A', 26);
    const Block cyrillic = Blocks::inRange(b, 0xC0, 32);
    // The capitals outside A-Z and А-Я all lie in 0x80..0xBF.
    const Block rare = Blocks::inRange(b, 0x80, 0x40);
    Blocks::store(to, Blocks::add(b, Blocks::bitAnd(Blocks::bitOr(latin, cyrillic), Blocks::splat(32))));
    // Only the lanes that hold such a byte go through the table: a name
    // with one "Ё" costs one lookup.
    for (std::uint32_t lanes = Blocks::laneMask(rare); lanes != 0; lanes &= lanes - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(lanes));
        to[i] = lower1251(from[i]);
    }
}

}  // namespace

void lower(Bytes text, ResultArea& out) noexcept {
    const std::size_t taken = text.size() < out.room() ? text.size() : out.room();
    const auto* from = reinterpret_cast<const unsigned char*>(text.data());
    auto* to = reinterpret_cast<unsigned char*>(out.tail());
    std::size_t i = 0;
    for (; i + kBlock <= taken; i += kBlock) lowerBlock(Blocks::load(from + i), from + i, to + i);
    if (i == taken) {
        // Whole blocks only.
    } else if (taken >= kBlock) {
        // The last few bytes: the last sixteen again, lowered from the
        // caller's text, so the bytes both blocks write are the same.
        const std::size_t last = taken - kBlock;
        lowerBlock(Blocks::load(from + last), from + last, to + last);
    } else {
        // A text shorter than a block goes through a block of its own. The
        // padding lanes are zero, which the table is never asked about.
        unsigned char lowered[kBlock];
        lowerBlock(Blocks::loadFew(from, taken), from, lowered);
        std::memcpy(to, lowered, taken);
    }
    out.commit(taken);
}

}  // namespace sanvel
