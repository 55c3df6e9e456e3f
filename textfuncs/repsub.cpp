#include "textfuncs/repsub.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include "boundary/block.h"

namespace sanvel {

namespace {

// Why this is fast and still gives the passes' exact results:
//   - A pass settles on the first unsettled match. After a replacement at P
//     the text before P is unchanged, so every match that ends before P was
//     there before, lay before P, and so is settled: the next pass need not
//     look before P - length(search) + 1.
//   - The first pass reads the caller's text as it is: a call that finds
//     nothing copies nothing but its result, and sets nothing up.
//   - The text is rewritten in place in the result area itself whenever it
//     fits there (see WorkingText); the caller's text is only read.
//   - Settled positions are a set of numbers, kept as one flag per
//     position; the flags are cleared only a little past the furthest
//     position settled so far, since no flag beyond it is ever read.
//   - Matches are found with Knuth-Morris-Pratt over the folded bytes, so a
//     pass costs the bytes it looks at, whatever the search text is; a place
//     where a match can start is looked for sixteen bytes at a time.
//   - When the replacement cannot take part in a match of its own, the
//     passes come to a single sweep (replaceEachInOneSweep).
// Every pass settles a new position, and the text either never grows or is
// given up once it passes the capacity, so the passes always end.

// A byte of the search text as the text is scanned for it: the bytes that
// fold to it. A Latin letter has two forms, which differ only in bit 0x20,
// so both are found at once by setting that bit before comparing with the
// small letter; every other byte has one form and is compared as it is.
struct FoldedByte {
    unsigned char wanted;
    unsigned char ignored;  // 0x20 for a Latin letter, 0 for another byte, 0xFF for any byte

    static FoldedByte of(char folded) noexcept {
        const auto b = static_cast<unsigned char>(folded);
        const auto ignored = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? 0x20 : 0);
        return {static_cast<unsigned char>(b | ignored), ignored};
    }
    static FoldedByte any() noexcept { return {0xFF, 0xFF}; }
    bool matches(char c) const noexcept { return (static_cast<unsigned char>(c) | ignored) == wanted; }
    Block matches(Block b) const noexcept { return (Block)((b | ignored) == splat(wanted)); }
};

// Where a match can begin: at a byte that folds to the search text's first
// byte followed by one that folds to its second (any byte for a search text
// of one byte). Testing two bytes leaves few false starts in ordinary text,
// where the first letter alone is common. The last byte of a piece of text
// is tested on its own, since its follower lies in the next piece.
struct MatchStart {
    FoldedByte first;
    FoldedByte second;
    // The same, one per lane.
    Block firstWanted, firstIgnored, secondWanted, secondIgnored;

    MatchStart(FoldedByte first, FoldedByte second) noexcept
        : first(first),
          second(second),
          firstWanted(splat(first.wanted)),
          firstIgnored(splat(first.ignored)),
          secondWanted(splat(second.wanted)),
          secondIgnored(splat(second.ignored)) {}

    bool at(Bytes s, std::size_t i) const noexcept {
        return first.matches(s[i]) && (i + 1 == s.size() || second.matches(s[i + 1]));
    }
    Block in(const char* from) const noexcept {
        return (Block)((loadBlock(from) | firstIgnored) == firstWanted) &
               (Block)((loadBlock(from + 1) | secondIgnored) == secondWanted);
    }
    // One bit for each of the thirty-two places from `from` on where a match
    // can begin (the byte after them is read too).
    std::uint32_t inTwoBlocks(const char* from) const noexcept {
        return laneBits(in(from)) | laneBits(in(from + kBlock)) << 16;
    }
};

// The next offset in s, from a given one on, where a match can begin, or
// npos.
std::size_t nextStart(Bytes s, std::size_t from, const MatchStart& start) noexcept {
    if (from >= s.size()) return Bytes::npos;
    // A first byte of one form (no Latin letter): the C library's own search
    // is the fastest there is, and such a byte is seldom common.
    if (start.first.ignored == 0) {
        for (std::size_t i = from; i < s.size(); ++i) {
            const void* hit = std::memchr(s.data() + i, start.first.wanted, s.size() - i);
            if (hit == nullptr) return Bytes::npos;
            i = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
            if (start.at(s, i)) return i;
        }
        return Bytes::npos;
    }
    // A start a byte or two on is common (a search text that repeats in the
    // text): those bytes are looked at one by one, before any vector set-up.
    const std::size_t near = s.size() - from < 2 ? s.size() : from + 2;
    for (std::size_t i = from; i < near; ++i)
        if (start.at(s, i)) return i;
    std::size_t i = near;
    // Two blocks per step while the text lasts (and its follower byte): one
    // test for both.
    for (; i + 2 * kBlock < s.size(); i += 2 * kBlock) {
        const std::uint32_t bits = start.inTwoBlocks(s.data() + i);
        if (bits != 0) return i + static_cast<std::size_t>(std::countr_zero(bits));
    }
    for (; i + kBlock < s.size(); i += kBlock) {
        const std::uint32_t bits = laneBits(start.in(s.data() + i));
        if (bits != 0) return i + static_cast<std::size_t>(std::countr_zero(bits));
    }
    for (; i < s.size(); ++i)
        if (start.at(s, i)) return i;
    return Bytes::npos;
}

// A search text's first sixteen bytes, or all of a shorter one, as one
// block, each byte as FoldedByte holds it, zero past the text: a place in
// the text is compared with all of them at once.
struct FoldedBlock {
    Block wanted;
    Block ignored;
    std::uint32_t lanes;  // one bit for each byte held

    explicit FoldedBlock(Bytes search) noexcept {
        const std::size_t n = search.size() < kBlock ? search.size() : kBlock;
        lanes = static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1);
        // The same folding as FoldedByte's, on all the bytes at once.
        const Block b = loadShortBlock(search.data(), n);
        const Block latin = (Block)((Block)((b | 0x20) - 'a') < 26);
        ignored = latin & 0x20;
        wanted = b | ignored;
    }

    Block folded() const noexcept { return wanted & ~ignored; }

    // Whether the bytes from `at` on, of which there are at least sixteen,
    // begin with the bytes held.
    bool startsAt(const char* at) const noexcept {
        const Block agree = (Block)((loadBlock(at) | ignored) == wanted);
        return (laneBits(agree) & lanes) == lanes;
    }
};

// The folded search text and its Knuth-Morris-Pratt border table.
class FoldedPattern {
public:
    FoldedPattern(Bytes search, char* folded, std::uint32_t* border) noexcept
        : folded_(folded),
          border_(border),
          length_(search.size()),
          start_(FoldedByte::of(foldLatinUpper(search[0])),
                 search.size() > 1 ? FoldedByte::of(foldLatinUpper(search[1])) : FoldedByte::any()),
          head_(search) {
        for (std::size_t i = 0; i < length_; ++i) folded_[i] = foldLatinUpper(search[i]);
        border_[0] = 0;
        std::uint32_t k = 0;
        for (std::size_t i = 1; i < length_; ++i) {
            while (k > 0 && folded_[i] != folded_[k]) k = border_[k - 1];
            if (folded_[i] == folded_[k]) ++k;
            border_[i] = k;
        }
    }

    // Offset of the first match whose offset `accept` takes, or npos, in
    // the text made of the given pieces one after another: a match may
    // span pieces.
    template <std::size_t Pieces, typename Accept>
    std::size_t findFirst(const Bytes (&pieces)[Pieces], Accept accept) const noexcept {
        std::size_t matched = 0;
        std::size_t pieceOffset = 0;
        for (const Bytes s : pieces) {
            for (std::size_t i = 0; i < s.size(); ++i) {
                // Nothing matched yet: jump to the next byte that can start a match.
                if (matched == 0) {
                    if (!start_.at(s, i) && (i = nextStart(s, i + 1, start_)) == Bytes::npos) break;
                    // A whole match in this piece is compared at once, without
                    // the table; anything else takes the byte-by-byte way.
                    if (i + length_ <= s.size() && matchesAt(s, i)) {
                        const std::size_t offset = pieceOffset + i;
                        if (accept(offset)) return offset;
                        matched = border_[length_ - 1];
                        i += length_ - 1;
                        continue;
                    }
                }
                const char c = foldLatinUpper(s[i]);
                while (matched > 0 && c != folded_[matched]) matched = border_[matched - 1];
                if (c == folded_[matched]) ++matched;
                if (matched == length_) {
                    const std::size_t offset = pieceOffset + i + 1 - length_;
                    if (accept(offset)) return offset;
                    matched = border_[length_ - 1];
                }
            }
            pieceOffset += s.size();
        }
        return Bytes::npos;
    }

    Bytes folded() const noexcept { return Bytes(folded_, length_); }
    std::size_t nextStartIn(Bytes s, std::size_t from) const noexcept { return nextStart(s, from, start_); }

    // Offset in s of the first match from `from` on, or npos.
    std::size_t nextMatch(Bytes s, std::size_t from) const noexcept {
        const Bytes rest[] = {s.substr(from)};
        const std::size_t offset = findFirst(rest, [](std::size_t) { return true; });
        return offset == Bytes::npos ? offset : from + offset;
    }

private:
    // Whether the search text is found at `at`, which leaves room for it.
    bool matchesAt(Bytes s, std::size_t at) const noexcept {
        if (length_ <= kBlock && at + kBlock <= s.size()) return head_.startsAt(s.data() + at);
        for (std::size_t j = 0; j < length_; ++j)
            if (foldLatinUpper(s[at + j]) != folded_[j]) return false;
        return true;
    }

    char* folded_;
    std::uint32_t* border_;
    std::size_t length_;
    MatchStart start_;
    FoldedBlock head_;
};

// A search text of two to sixteen bytes, for the one sweep: a place where a
// match can begin is looked for thirty-two bytes at a time, and each such
// place is compared with the whole search text at once. Nothing is carried
// from one place to the next, so no border table is needed, and each place
// costs one compare whatever the search text is.
class ShortPattern {
public:
    static constexpr std::size_t kLongest = kBlock;

    explicit ShortPattern(Bytes search) noexcept
        : length_(search.size()),
          start_(FoldedByte::of(foldLatinUpper(search[0])), FoldedByte::of(foldLatinUpper(search[1]))),
          whole_(search) {
        const Block folded = whole_.folded();
        std::memcpy(folded_, &folded, kBlock);
    }

    Bytes folded() const noexcept { return Bytes(folded_, length_); }

    // Offset in s of the first match from `from` on, or npos.
    std::size_t nextMatch(Bytes s, std::size_t from) const noexcept {
        if (s.size() < length_) return Bytes::npos;
        const std::size_t last = s.size() - length_;  // the last offset a match can begin at
        std::size_t i = from;
        // Each test reads one byte past its block (the second byte of a start).
        for (; i + 2 * kBlock < s.size(); i += 2 * kBlock) {
            const std::size_t found = firstMatchAmong(s, i, start_.inTwoBlocks(s.data() + i), last);
            if (found != Bytes::npos || i + 2 * kBlock > last) return found;
        }
        for (; i + kBlock < s.size(); i += kBlock) {
            const std::size_t found = firstMatchAmong(s, i, laneBits(start_.in(s.data() + i)), last);
            if (found != Bytes::npos || i + kBlock > last) return found;
        }
        for (; i <= last; ++i)
            if (start_.at(s, i) && matchesAt(s, i)) return i;
        return Bytes::npos;
    }

private:
    // The first match among the starts marked in bits, counted from i.
    std::size_t firstMatchAmong(Bytes s, std::size_t i, std::uint32_t bits, std::size_t last) const noexcept {
        for (; bits != 0; bits &= bits - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(bits));
            if (at > last) return Bytes::npos;
            if (matchesAt(s, at)) return at;
        }
        return Bytes::npos;
    }

    // Whether the search text is found at `at`, which leaves room for it.
    bool matchesAt(Bytes s, std::size_t at) const noexcept {
        if (at + kBlock <= s.size()) return whole_.startsAt(s.data() + at);
        for (std::size_t j = 0; j < length_; ++j)
            if ((static_cast<unsigned char>(s[at + j]) | whole_.ignored[j]) != whole_.wanted[j]) return false;
        return true;
    }

    std::size_t length_;
    MatchStart start_;
    FoldedBlock whole_;
    char folded_[kBlock];
};

// Whether `test` holds at some offset of s but the first, among those whose
// byte folds to `byte`; a text of up to sixteen bytes is looked at whole.
template <typename Test>
bool anyOffsetPastFirst(Bytes s, FoldedByte byte, Test test) noexcept {
    if (s.size() <= kBlock) {
        const std::uint32_t pastFirst = (std::uint32_t{1} << s.size()) - 2;
        const std::uint32_t found = laneBits(byte.matches(loadShortBlock(s.data(), s.size())));
        for (std::uint32_t bits = found & pastFirst; bits != 0; bits &= bits - 1)
            if (test(static_cast<std::size_t>(std::countr_zero(bits)))) return true;
        return false;
    }
    for (std::size_t i = 1; i < s.size(); ++i)
        if (byte.matches(s[i]) && test(i)) return true;
    return false;
}

// Whether no match of the search text can begin inside a replacement just
// made, or in the bytes before it that the next pass looks at, other than at
// the replacement's own start (which that pass has settled). It cannot when,
// placed at any other offset against the replacement, the search text
// disagrees with it somewhere they overlap. Too costly to tell for long
// texts (false then, which is always safe).
bool replacementIsInert(Bytes foldedSearch, Bytes replacement) noexcept {
    const std::size_t m = foldedSearch.size(), r = replacement.size();
    if (r == 0 || m * r > 4096) return false;
    // The search text from byte k on agrees with the replacement's start.
    const auto agreesFrom = [&](std::size_t k) {
        for (std::size_t i = 0; k + i < m && i < r; ++i)
            if (foldLatinUpper(replacement[i]) != foldedSearch[k + i]) return false;
        return true;
    };
    // The search text begins inside the replacement, at byte d.
    const auto agreesAt = [&](std::size_t d) {
        for (std::size_t i = 0; d + i < r && i < m; ++i)
            if (foldLatinUpper(replacement[d + i]) != foldedSearch[i]) return false;
        return true;
    };
    // Only an offset whose first overlapping bytes agree is compared further.
    return !anyOffsetPastFirst(foldedSearch, FoldedByte::of(foldLatinUpper(replacement[0])), agreesFrom) &&
           !anyOffsetPastFirst(replacement, FoldedByte::of(foldedSearch[0]), agreesAt);
}

// One byte for one: every byte that folds to the search byte becomes the
// replacement byte. The text is copied whole, then each block of sixteen
// bytes from a place where the byte is found on is rewritten at once, so
// that both a rare byte and one in every place cost little.
void replaceEachByte(const FoldedPattern& pattern, Bytes text, std::size_t first, char replacement,
                     ResultArea& out) noexcept {
    const FoldedByte search = FoldedByte::of(pattern.folded()[0]);
    const Block substitute = splat(static_cast<unsigned char>(replacement));
    char* to = out.tail();
    std::memcpy(to, text.data(), text.size());
    for (std::size_t i = first; i != Bytes::npos; i = pattern.nextStartIn(text, i)) {
        if (i + kBlock > text.size()) {
            for (; i < text.size(); ++i)
                if (search.matches(text[i])) to[i] = replacement;
            break;
        }
        const Block b = loadBlock(text.data() + i);
        const Block hits = search.matches(b);
        const Block replaced = (b & ~hits) | (substitute & hits);
        std::memcpy(to + i, &replaced, kBlock);
        i += kBlock;
        if (i >= text.size()) break;
    }
    out.commit(text.size());
}

// Copies up to sixteen bytes as at most two pieces of a fixed size, the
// second of which may overlap the first; both are read before either is
// written, so the places may overlap too.
inline void moveFewBytes(char* to, const char* from, std::size_t n) noexcept {
    if (n >= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n > 0) {
        const char first = from[0], middle = from[n / 2], last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
    }
}

// Copies n bytes between places that do not overlap; a piece of up to 128
// bytes is copied as fixed-size pieces, the last of which may overlap the
// one before, which costs less than a call to memcpy.
inline void copyBytes(char* to, const char* from, std::size_t n) noexcept {
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    } else if (n <= 16) {
        moveFewBytes(to, from, n);
    } else if (n <= 8 * kBlock) {
        for (std::size_t i = 0; i + kBlock < n; i += kBlock) {
            const Block piece = loadBlock(from + i);
            std::memcpy(to + i, &piece, kBlock);
        }
        const Block tail = loadBlock(from + n - kBlock);
        std::memcpy(to + n - kBlock, &tail, kBlock);
    } else {
        std::memcpy(to, from, n);
    }
}

// The passes when the replacement is inert and not empty. Then each pass
// finds the first match after the previous one's end in the text as it was
// passed, at a position past every one settled so far (nothing before a
// replacement moves, and the next match begins after it), so the passes come
// to one sweep: each match, from left to right and not overlapping,
// replaced, from the first one, at `offset`.
template <typename Pattern>
void replaceEachInOneSweep(const Pattern& pattern, Bytes text, std::size_t offset, Bytes search,
                           Bytes replacement, ResultArea& out) noexcept {
    const std::size_t capacity = out.room();
    char* to = out.tail();
    std::size_t written = 0;  // bytes of the result in the area
    std::size_t length = text.size();
    std::size_t copied = 0;  // bytes of text done with
    const bool grows = replacement.size() > search.size();
    while (offset != Bytes::npos) {
        length = length - search.size() + replacement.size();
        const std::size_t kept = offset - copied;
        // The result is never shorter than what is written of it, and a
        // growing text never gets shorter: once either is over the capacity,
        // the text is given up.
        if (written + kept + replacement.size() > capacity || (grows && length > capacity)) {
            length = capacity + 1;
            break;
        }
        copyBytes(to + written, text.data() + copied, kept);
        copyBytes(to + written + kept, replacement.data(), replacement.size());
        written += kept + replacement.size();
        copied = offset + search.size();
        offset = pattern.nextMatch(text, copied);
    }
    if (length > capacity) {
        out.clear();
        out.append(text);
        return;
    }
    std::memcpy(to + written, text.data() + copied, text.size() - copied);
    out.commit(written + text.size() - copied);
}

// Copies n bytes between places that may overlap; most moves here are a
// few bytes, for which a call to memmove would cost more than the move.
inline void moveBytes(char* to, const char* from, std::size_t n) noexcept {
    if (n > 16)
        std::memmove(to, from, n);
    else
        moveFewBytes(to, from, n);
}

// The text as the passes rewrite it, split at a point:
//   - before the point, bytes written into the front of an area;
//   - after it, the bytes that a step back returned to the back of the
//     same area ("returned"), then the rest of the caller's text, which is
//     never copied until the point passes over it.
// Moving the point forward takes bytes from the returned ones first, then
// from the caller's text; a replacement is made right after the point.
// The area must hold the longest the text ever gets.
class WorkingText {
public:
    WorkingText(char* area, std::size_t size, Bytes text) noexcept
        : area_(area), size_(size), point_(0), returnedFrom_(size), rest_(text) {}

    std::size_t length() const noexcept { return point_ + returnedSize() + rest_.size(); }
    Bytes beforePoint(std::size_t from) const noexcept { return Bytes(area_ + from, point_ - from); }
    Bytes returned() const noexcept { return Bytes(area_ + returnedFrom_, returnedSize()); }
    Bytes rest() const noexcept { return rest_; }

    void moveTo(std::size_t at) noexcept {
        if (at < point_) {
            const std::size_t n = point_ - at;
            returnedFrom_ -= n;
            moveBytes(area_ + returnedFrom_, area_ + at, n);
            point_ = at;
            return;
        }
        std::size_t n = at - point_;
        const std::size_t fromReturned = n < returnedSize() ? n : returnedSize();
        moveBytes(area_ + point_, area_ + returnedFrom_, fromReturned);
        point_ += fromReturned;
        returnedFrom_ += fromReturned;
        n -= fromReturned;
        if (n > 0) {
            moveBytes(area_ + point_, rest_.data(), n);
            point_ += n;
            rest_.remove_prefix(n);
        }
    }

    // Replaces `removed` bytes after the point with `inserted`, leaving the
    // point after the inserted bytes.
    void replaceAfterPoint(std::size_t removed, Bytes inserted) noexcept {
        const std::size_t fromReturned = removed < returnedSize() ? removed : returnedSize();
        returnedFrom_ += fromReturned;
        rest_.remove_prefix(removed - fromReturned);
        // An empty replacement may have no address at all.
        if (!inserted.empty()) moveBytes(area_ + point_, inserted.data(), inserted.size());
        point_ += inserted.size();
    }

    // Closes the text up into one run at the front of the area.
    std::size_t closeUp() noexcept {
        const std::size_t returnedBytes = returnedSize();
        moveBytes(area_ + point_, area_ + returnedFrom_, returnedBytes);
        if (!rest_.empty()) std::memcpy(area_ + point_ + returnedBytes, rest_.data(), rest_.size());
        return point_ + returnedBytes + rest_.size();
    }

private:
    std::size_t returnedSize() const noexcept { return size_ - returnedFrom_; }

    char* area_;
    std::size_t size_;
    std::size_t point_;
    std::size_t returnedFrom_;
    Bytes rest_;
};

// The positions settled so far, as flags cleared a stretch at a time, a
// little past the furthest: most passes settle a position a few bytes on,
// and a call to clear each one's few bytes would cost more than the pass.
class SettledPositions {
public:
    // Flags for the positions 1 to size - 1.
    SettledPositions(unsigned char* flags, std::size_t size) noexcept : flags_(flags), size_(size) {}

    bool contains(std::size_t position) const noexcept { return position <= cleared_ && flags_[position] != 0; }

    void add(std::size_t position) noexcept {
        if (position > cleared_) {
            const std::size_t upTo = position + kStretch < size_ ? position + kStretch : size_ - 1;
            std::memset(flags_ + cleared_ + 1, 0, upTo - cleared_);
            cleared_ = upTo;
        }
        flags_[position] = 1;
    }

private:
    static constexpr std::size_t kStretch = 64;

    unsigned char* flags_;
    std::size_t size_;
    std::size_t cleared_ = 0;  // the flags from 1 to here hold
};

// Where a call's working memory goes, carved out of one block.
struct Layout {
    std::size_t borderBytes;
    std::size_t foldedBytes;
    std::size_t settledBytes;
    std::size_t textBytes;  // 0 when the text is rewritten in the result area
    std::size_t total() const noexcept { return borderBytes + foldedBytes + settledBytes + textBytes; }
};

}  // namespace

void replaceAll(Bytes text, Bytes search, Bytes replacement, ResultArea& out, Scratch scratch) noexcept {
    // The area is empty: all of it is room.
    const std::size_t capacity = out.room();
    const auto unchanged = [&] {
        out.clear();
        out.append(text);
    };
    if (search.empty() || search.size() > text.size()) return unchanged();
    // A longer replacement only ever makes the text longer: one already over
    // the capacity cannot end within it.
    const bool grows = replacement.size() > search.size();
    if (grows && text.size() > capacity) return unchanged();

    // A short search text and a replacement that cannot start a match of its
    // own: the one sweep, with nothing to set up but the search text.
    std::size_t offset = Bytes::npos;
    const bool isShort = search.size() >= 2 && search.size() <= ShortPattern::kLongest;
    if (isShort) {
        const ShortPattern pattern(search);
        offset = pattern.nextMatch(text, 0);
        if (offset == Bytes::npos) return unchanged();
        if (replacementIsInert(pattern.folded(), replacement))
            return replaceEachInOneSweep(pattern, text, offset, search, replacement, out);
    }

    // The text never grows past its own length, or, when it does grow, is
    // given up before it gets longer than the capacity. Only a text longer
    // than the result area, which may yet shrink into it, needs an area of
    // its own.
    const std::size_t longest = grows ? capacity : text.size();
    const bool inResultArea = longest <= capacity;
    const Layout layout{sizeof(std::uint32_t) * search.size(), (search.size() + 3) / 4 * 4, longest + 1,
                        inResultArea ? 0 : longest};
    std::unique_ptr<unsigned char[]> borrowed;
    unsigned char* memory = scratch.data;
    if (layout.total() > scratch.size) {
        borrowed.reset(new (std::nothrow) unsigned char[layout.total()]);
        if (!borrowed) return unchanged();
        memory = borrowed.get();
    }
    auto* border = reinterpret_cast<std::uint32_t*>(memory);
    char* folded = reinterpret_cast<char*>(memory + layout.borderBytes);
    unsigned char* flags = memory + layout.borderBytes + layout.foldedBytes;
    char* ownArea = reinterpret_cast<char*>(flags + layout.settledBytes);

    const FoldedPattern pattern(search, folded, border);
    if (!isShort) {
        offset = pattern.nextMatch(text, 0);
        if (offset == Bytes::npos) return unchanged();
    }
    // A short search text got here only with a replacement that is not inert.
    if (!isShort && replacementIsInert(pattern.folded(), replacement)) {
        if (search.size() == 1 && replacement.size() == 1) {
            if (text.size() > capacity) return unchanged();
            return replaceEachByte(pattern, text, offset, replacement[0], out);
        }
        return replaceEachInOneSweep(pattern, text, offset, search, replacement, out);
    }

    WorkingText working(inResultArea ? out.tail() : ownArea, longest, text);
    SettledPositions settled(flags, layout.settledBytes);
    std::size_t lookFrom = 0;  // 0-based offset where the pass started
    do {
        const std::size_t position = lookFrom + offset + 1;
        settled.add(position);
        if (grows && working.length() - search.size() + replacement.size() > capacity) return unchanged();
        working.moveTo(position - 1);
        working.replaceAfterPoint(search.size(), replacement);
        lookFrom = position > search.size() ? position - search.size() : 0;
        const Bytes after[] = {working.beforePoint(lookFrom), working.returned(), working.rest()};
        offset = pattern.findFirst(after, [&](std::size_t at) { return !settled.contains(lookFrom + at + 1); });
    } while (offset != Bytes::npos);

    if (working.length() > capacity) return unchanged();
    const std::size_t length = working.closeUp();
    if (!inResultArea) out.append(Bytes(ownArea, length));
    else out.commit(length);
}

}  // namespace sanvel
