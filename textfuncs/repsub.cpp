#include "textfuncs/repsub.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace sanvel {

namespace {

// Why this is fast and still gives the passes' exact results:
//   - A pass settles on the first unsettled match. After a replacement at P
//     the text before P is unchanged, so every match that ends before P was
//     there before, lay before P, and so is settled: the next pass need not
//     look before P - length(search) + 1.
//   - Settled positions are a set of numbers, kept as one flag per position.
//   - The text is a gap buffer whose gap sits where the pass starts looking,
//     so the rest of the text is contiguous and an edit moves only the bytes
//     between the last edit and this one.
//   - Matches are found with Knuth-Morris-Pratt over the folded bytes, so a
//     pass costs the bytes it looks at, whatever the search text is.
// Every pass settles a new position, and the text either never grows or is
// given up once it passes the capacity, so the passes always end.

class GapText {
public:
    // The text is placed at the end of the area, after an empty gap.
    GapText(char* area, std::size_t capacity, Bytes text) noexcept
        : area_(area), capacity_(capacity), gapBegin_(0), gapEnd_(capacity - text.size()) {
        if (!text.empty()) std::memcpy(area_ + gapEnd_, text.data(), text.size());
    }

    std::size_t length() const noexcept { return gapBegin_ + (capacity_ - gapEnd_); }

    // Puts the gap before the byte at 0-based offset `at`.
    void moveGapTo(std::size_t at) noexcept {
        if (at < gapBegin_) {
            const std::size_t moved = gapBegin_ - at;
            std::memmove(area_ + gapEnd_ - moved, area_ + at, moved);
            gapBegin_ = at;
            gapEnd_ -= moved;
        } else if (at > gapBegin_) {
            const std::size_t moved = at - gapBegin_;
            std::memmove(area_ + gapBegin_, area_ + gapEnd_, moved);
            gapBegin_ = at;
            gapEnd_ += moved;
        }
    }

    // The text after the gap.
    Bytes afterGap() const noexcept { return Bytes(area_ + gapEnd_, capacity_ - gapEnd_); }

    // Replaces `removed` bytes after the gap with `inserted`; the caller
    // guarantees the gap is large enough.
    void replaceAfterGap(std::size_t removed, Bytes inserted) noexcept {
        gapEnd_ += removed;
        // An empty replacement may have no address at all.
        if (!inserted.empty()) std::memcpy(area_ + gapBegin_, inserted.data(), inserted.size());
        gapBegin_ += inserted.size();
    }

    void copyTo(ResultArea& out) const noexcept {
        out.append({Bytes(area_, gapBegin_), afterGap()});
    }

private:
    char* area_;
    std::size_t capacity_;
    std::size_t gapBegin_;
    std::size_t gapEnd_;
};

// The next offset, from a given one on, of a byte that folds to the search
// text's first byte. A byte that is no Latin letter has one form and is found
// with memchr; a letter has two, and a plain loop looks for both at once
// (searching for each form apart would rescan the text for a rare one).
inline std::size_t nextStart(Bytes s, std::size_t from, char folded) noexcept {
    if (folded < 'A' || folded > 'Z') {
        const void* hit = std::memchr(s.data() + from, folded, s.size() - from);
        return hit == nullptr ? Bytes::npos : static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
    }
    for (std::size_t i = from; i < s.size(); ++i)
        if (foldLatinUpper(s[i]) == folded) return i;
    return Bytes::npos;
}

// The folded search text and its Knuth-Morris-Pratt border table.
class FoldedPattern {
public:
    FoldedPattern(Bytes search, char* folded, std::uint32_t* border) noexcept
        : folded_(folded), border_(border), length_(search.size()) {
        for (std::size_t i = 0; i < length_; ++i) folded_[i] = foldLatinUpper(search[i]);
        border_[0] = 0;
        std::uint32_t k = 0;
        for (std::size_t i = 1; i < length_; ++i) {
            while (k > 0 && folded_[i] != folded_[k]) k = border_[k - 1];
            if (folded_[i] == folded_[k]) ++k;
            border_[i] = k;
        }
    }

    // Offset in s of the first match whose offset `accept` takes, or npos.
    template <typename Accept>
    std::size_t findFirst(Bytes s, Accept accept) const noexcept {
        std::size_t matched = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Nothing matched yet: jump to the next byte that can start a match.
            if (matched == 0 && (i = nextStart(s, i, folded_[0])) == Bytes::npos) break;
            const char c = foldLatinUpper(s[i]);
            while (matched > 0 && c != folded_[matched]) matched = border_[matched - 1];
            if (c == folded_[matched]) ++matched;
            if (matched == length_) {
                const std::size_t offset = i + 1 - length_;
                if (accept(offset)) return offset;
                matched = border_[length_ - 1];
            }
        }
        return Bytes::npos;
    }

private:
    char* folded_;
    std::uint32_t* border_;
    std::size_t length_;
};

// Where a call's working memory goes, carved out of one block.
struct Layout {
    std::size_t borderBytes;
    std::size_t foldedBytes;
    std::size_t textBytes;
    std::size_t settledBytes;
    std::size_t total() const noexcept { return borderBytes + foldedBytes + textBytes + settledBytes; }
};

}  // namespace

void replaceAll(Bytes text, Bytes search, Bytes replacement, ResultArea& out, Scratch scratch) noexcept {
    const std::size_t capacity = out.capacity();
    const auto unchanged = [&] { out.append(text); };
    if (search.empty() || search.size() > text.size()) return unchanged();
    // A longer replacement only ever makes the text longer: one already over
    // the capacity cannot end within it.
    const bool grows = replacement.size() > search.size();
    if (grows && text.size() > capacity) return unchanged();

    // The text never grows past its own length, or, when it does grow, is
    // given up as soon as it is longer than the capacity.
    const std::size_t longest = grows ? capacity - search.size() + replacement.size() : text.size();
    const Layout layout{sizeof(std::uint32_t) * search.size(),
                        (search.size() + 3) / 4 * 4, longest, longest + 1};
    std::unique_ptr<unsigned char[]> borrowed;
    unsigned char* memory = scratch.data;
    if (layout.total() > scratch.size) {
        borrowed.reset(new (std::nothrow) unsigned char[layout.total()]);
        if (!borrowed) return unchanged();
        memory = borrowed.get();
    }
    auto* border = reinterpret_cast<std::uint32_t*>(memory);
    char* folded = reinterpret_cast<char*>(memory + layout.borderBytes);
    char* textArea = folded + layout.foldedBytes;
    auto* settled = reinterpret_cast<unsigned char*>(textArea + layout.textBytes);

    const FoldedPattern pattern(search, folded, border);
    GapText working(textArea, longest, text);
    // settled[P] marks the 1-based position P; flags are cleared as far as
    // the text has ever reached, since no position lies beyond its end.
    std::size_t clearedTo = text.size();
    std::memset(settled, 0, clearedTo + 1);

    std::size_t lookFrom = 0;  // 0-based offset where the next pass starts
    for (;;) {
        working.moveGapTo(lookFrom);
        const std::size_t offset =
            pattern.findFirst(working.afterGap(), [&](std::size_t at) { return settled[lookFrom + at + 1] == 0; });
        if (offset == Bytes::npos) break;
        const std::size_t position = lookFrom + offset + 1;
        settled[position] = 1;
        working.moveGapTo(position - 1);
        working.replaceAfterGap(search.size(), replacement);
        const std::size_t length = working.length();
        if (grows && length > capacity) return unchanged();
        if (length > clearedTo) {
            std::memset(settled + clearedTo + 1, 0, length - clearedTo);
            clearedTo = length;
        }
        lookFrom = position > search.size() ? position - search.size() : 0;
    }
    if (working.length() > capacity) return unchanged();
    working.copyTo(out);
}

}  // namespace sanvel
