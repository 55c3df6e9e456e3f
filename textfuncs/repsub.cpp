#include "textfuncs/repsub.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "boundary/block.h"

namespace sanvel {

namespace {

// The rule, as replaceByPasses below runs it:
//
//   settled = {}                 positions as they were when settled, never shifted
//   p = the first match in text
//   while there is one:
//       settled += p
//       text = text[1, p) + replacement + text[p + length(search), end]
//       give up if the replacement is longer than the search text and the
//           text is now longer than the capacity (it can only grow on)
//       p = the first match in text at a position not in settled
//   give up if the text is longer than the capacity
//   (giving up returns the text as it was passed, cut to the capacity)
//
// Every pass settles a new position, and the text either never grows or is
// given up once it passes the capacity, so the passes always end.
//
// replaceByPasses is that loop, linear in what it reads and writes; the
// search before it is linear in the text; then the two fast paths, which
// give the same results without the loop where a replacement cannot take
// part in a match of its own. A fast path stays only where it shows per
// SQL row, where a call costs 1 to 10 us and RepSub's own work on a row's
// text 20 to 100 ns.
//
// At its worst (bench/repsub_worst.cpp; bench/README.md has the tables):
//   - The search: the places where a match can begin are found sixteen at
//     a time, each compared sixteen bytes at a time; once a place agrees
//     past its first sixteen bytes and yet fails, the rest of the text is
//     searched with Two-Way (below), at most two compares a byte. 5000 "a"
//     searched for 254 "a" and a "b": 5.5 us (7e05a92, Knuth-Morris-Pratt:
//     10.5 us; the build before this one, which compared each place whole:
//     109 us); "ab" 127 times and a "c" in "ab" 2500 times: 5.2 us (7.8,
//     56).
//   - The passes: an automaton's state kept for each offset, each pass
//     reading on from its match, the replacement's states copied when the
//     replacement is read from the state it was last read from (see
//     replaceByPasses). The three chains of 4 750 passes each of the
//     declared lengths (a match sliding a byte a pass, a runaway, a chain
//     stepping back a byte a pass) take 0.38 to 0.43 ms, against 6.2 ms for
//     7e05a92 (which looked back and read each pass's replacement again)
//     and 164 ms for the build before this one (which compared up to 255
//     bytes at each of the places it looked back at).
//   - The slowest call the search harness found (bench/repsub_worst.cpp:
//     the families over their lengths, random texts over two and three
//     letters, then small changes kept while they made it slower): 2.9 ms,
//     45 700 times a 5000-byte memcpy. Its search text is 255 random "a"
//     and "b", its replacement an "a" and the search text's first 254
//     bytes (the match moves on a byte when the next byte of the text
//     allows it), its text the search text twice, 149 "a" and 4 341
//     random "a" and "b": 4 054 passes, most of which read the replacement
//     from a state not seen the pass before, and then the rest of the
//     replacement before it. 7e05a92 takes 3.2 ms on it, the build before
//     this one 2.1 ms (its compares fail within a block at most places of
//     such a text; its worst is the chains above).
//
// Measured before (bench/bench_repsub, interleaved with the build of
// 7e05a92 in one run, medians of 7):
//   - Kept, the one sweep: without it, ";" -> ", " over 500 bytes takes 2.5
//     times as long, "moscow" -> "Kyiv" 1.3 times.
//   - Kept, one byte for one: without it, "a" -> "a" over 500 bytes of "a"
//     takes 230 times as long (a pass, or a piece of the sweep, per byte).
//   - Dropped, a finder of its own for search texts of 2 to 16 bytes,
//     memchr for a first byte of one form, two blocks per loop step, copies
//     of up to 128 bytes by hand instead of memcpy, and searches across
//     three pieces so that the caller's text need not be copied first
//     (7e05a92): without them a text with no match costs 1.1 (500 bytes)
//     to 1.25 (5000 bytes) times as much, one with a match every few bytes
//     1.25 to 1.35 times (3 ns a match): a few nanoseconds on a row's text.

// Crochemore and Perrin's Two-Way search over the folded bytes: at most
// two compares per byte of the text, whatever the search text, and no
// memory. The search text is cut at a critical point; its right part is
// compared first, left to right, and a mismatch there moves on by as many
// bytes as agreed; the left part is compared, right to left, only when the
// right part agrees whole.
class TwoWay {
public:
    void prepare(Bytes search) noexcept;
    // Offset in s of the first match from `from` on, or npos.
    std::size_t next(Bytes s, std::size_t from) const noexcept;

private:
    char folded(std::size_t i) const noexcept { return foldLatinUpper(search_[i]); }
    // Start of the greatest suffix and its period, bytes ordered as `less` says.
    template <typename Less>
    std::size_t greatestSuffix(std::size_t& period, Less less) const noexcept;

    Bytes search_;
    std::size_t cut_ = 0;     // the right part begins here
    std::size_t period_ = 0;  // the search text's period, or the shift after a match
    bool periodic_ = false;   // whether the left part repeats within the period
};

// Finds the search text in a text, the case of the Latin letters ignored.
class Finder {
public:
    explicit Finder(Bytes search) noexcept;
    // Offset in s of the first match from `from` on, or npos.
    std::size_t next(Bytes s, std::size_t from) const noexcept;

private:
    bool startsAt(Bytes s, std::size_t at) const noexcept;
    bool matchesAt(Bytes s, std::size_t at) const noexcept;
    bool headAgrees(Bytes s, std::size_t at) const noexcept;
    bool restAgrees(Bytes s, std::size_t at) const noexcept;
    std::uint32_t startsIn(const char* from) const noexcept;
    std::size_t fallOver(Bytes s, std::size_t from) const noexcept;

    Bytes search_;
    // Set once a place agreed with more than the first sixteen bytes of the
    // search text and then failed: from then on the search is Two-Way's.
    mutable bool longAgreements_ = false;
    mutable TwoWay twoWay_;
    // The first two bytes' folded forms (see FoldedByte), each in every lane.
    Block firstWanted_, firstIgnored_, secondWanted_, secondIgnored_;
    // The first sixteen bytes (or fewer), folded the same way, lane by lane.
    Block headWanted_, headIgnored_;
    std::uint32_t headLanes_;  // one bit for each byte of the search text held there
};

// The text as the passes rewrite it (see its definition).
class WorkingText {
public:
    WorkingText(char* area, std::size_t size, Bytes text) noexcept;
    // The text from `point()` on, where the next pass looks.
    Bytes back() const noexcept;
    std::size_t point() const noexcept { return point_; }
    std::size_t length() const noexcept { return point_ + (size_ - back_); }
    // Replaces `removed` bytes at offset `at` of the text with `inserted`,
    // which then begin the back: the point is `at`.
    void spliceAt(std::size_t at, std::size_t removed, Bytes inserted) noexcept;
    // Makes the text one run at the front of the area; its length.
    std::size_t closeUp() noexcept;

private:
    char* area_;
    std::size_t size_;
    std::size_t point_;  // the front, area_[0, point_), is the text before the point
    std::size_t back_;   // the back, area_[back_, size_), is the text after it
};

// The positions settled so far (see its definition).
class SettledPositions {
public:
    // Flags for the positions 1 to size - 1.
    SettledPositions(unsigned char* flags, std::size_t size) noexcept : flags_(flags), size_(size) {}
    bool contains(std::size_t position) const noexcept { return position <= cleared_ && flags_[position] != 0; }
    void add(std::size_t position) noexcept;
    // The flags up to `position` made to hold, for reading them directly.
    void clearThrough(std::size_t position) noexcept;
    const unsigned char* flags() const noexcept { return flags_; }

private:
    unsigned char* flags_;
    std::size_t size_;
    std::size_t cleared_ = 0;  // the flags from 1 to here hold
};

// The search text as an automaton over the text's bytes, the case of the
// Latin letters ignored: its state after a text is the length of the
// longest start of the search text that the text ends with (the search
// text's length where a match ends). The bytes of the search text are
// numbered (their classes), every other byte is class 0, and the table
// holds each state's next state for each class: one look-up a byte. A
// state is a byte for the search texts of the declared lengths (up to 255
// bytes), wider for longer ones.
template <typename State>
class Automaton {
public:
    // The table's size in bytes.
    static std::size_t tableSize(Bytes search) noexcept {
        return (search.size() + 1) * (std::size_t{1} << rowShift(search)) * sizeof(State);
    }
    Automaton(Bytes search, State* table) noexcept;
    State step(State state, char c) const noexcept {
        return table_[(std::size_t{state} << shift_) | classOf_[static_cast<unsigned char>(c)]];
    }

private:
    // A row holds a power of two of entries, at least one for each class:
    // a state's row is found by a shift, not a multiplication, which is
    // most of the time a byte takes.
    static unsigned rowShift(Bytes search) noexcept {
        const std::size_t classes = classCount(search);
        unsigned shift = 0;
        while ((std::size_t{1} << shift) < classes) ++shift;
        return shift;
    }
    static std::size_t classCount(Bytes search) noexcept;

    State* table_;
    std::size_t classes_ = 1;
    unsigned shift_;
    std::size_t classOf_[256];
};

template <typename State>
std::size_t Automaton<State>::classCount(Bytes search) noexcept {
    bool seen[256] = {};
    std::size_t count = 1;
    for (char c : search) {
        const auto folded = static_cast<unsigned char>(foldLatinUpper(c));
        count += seen[folded] ? 0 : 1;
        seen[folded] = true;
    }
    return count;
}

template <typename State>
Automaton<State>::Automaton(Bytes search, State* table) noexcept : table_(table), shift_(rowShift(search)) {
    std::size_t classOfFolded[256] = {};
    for (char c : search) {
        const auto folded = static_cast<unsigned char>(foldLatinUpper(c));
        if (classOfFolded[folded] == 0) classOfFolded[folded] = classes_++;
    }
    for (std::size_t b = 0; b < 256; ++b) classOf_[b] = classOfFolded[latinUpper.to[b]];
    const auto classAt = [&](std::size_t j) { return classOf_[static_cast<unsigned char>(search[j])]; };
    // Knuth, Morris and Pratt's construction: state j behaves as the state
    // of its longest border (`border`) but for the byte that extends it.
    const std::size_t m = search.size();
    const auto row = [&](std::size_t state) { return table_ + (state << shift_); };
    std::memset(table_, 0, classes_ * sizeof(State));
    table_[classAt(0)] = 1;
    std::size_t border = 0;
    for (std::size_t j = 1; j <= m; ++j) {
        std::memcpy(row(j), row(border), classes_ * sizeof(State));
        if (j == m) break;
        border = row(border)[classAt(j)];
        row(j)[classAt(j)] = static_cast<State>(j + 1);
    }
}

// The first j below `end` where a match ends at states[j] (the state is
// `m`) whose position, flags[j], is not settled; `end` if none. The flags
// hold there.
template <typename State>
std::size_t firstUnsettledEnd(const State* states, std::size_t end, State m, const unsigned char* flags) noexcept {
    std::size_t j = 0;
    if constexpr (sizeof(State) == 1) {
        const Block ends = Blocks::splat(m), none = Blocks::splat(0);
        for (; j + kBlock <= end; j += kBlock) {
            const Block open = Blocks::bitAnd(Blocks::equal(Blocks::load(states + j), ends),
                                              Blocks::equal(Blocks::load(flags + j), none));
            if (const std::uint32_t lanes = Blocks::laneMask(open); lanes != 0)
                return j + static_cast<std::size_t>(std::countr_zero(lanes));
        }
    }
    for (; j < end; ++j)
        if (states[j] == m && flags[j] == 0) return j;
    return end;
}

// The rule's passes. The automaton's state is kept for each offset of the
// text, from a little before the matches found so far up to where the last
// pass stopped reading. A pass changes the text only from its match on, so
// the state there still holds, and the next pass reads on from the match
// with that state: the replacement, then the text after it, which no pass
// has read yet (each stops at the end of the match it finds). The bytes
// before the match are never read again. A chain of passes reads the
// replacement from the same state again and again: the states through it
// are kept for the state they were last read from, and copied. A match can
// begin before every one found so far (each pass can step back a byte);
// the states there come from the caller's text, which is unchanged there:
// the state at an offset depends only on the length(search) - 1 bytes
// before it, and they are worked out a length(search) at a time, so each
// byte is read at most twice more. `area` holds the longest the text can
// get (`longest` bytes); `memory` holds the flags, the states and the
// automaton's table (passesMemory).
template <typename State>
std::size_t passesMemory(Bytes search, Bytes replacement, std::size_t longest) noexcept {
    return longest + 1 + alignof(State) + sizeof(State) * (longest + 1 + replacement.size()) +
           Automaton<State>::tableSize(search);
}

template <typename State>
void replaceByPasses(Bytes text, std::size_t first, Bytes search, Bytes replacement, char* area, std::size_t longest,
                     unsigned char* memory, ResultArea& out) noexcept {
    const std::size_t capacity = out.room(), m = search.size(), r = replacement.size();
    const bool grows = r > m;
    SettledPositions settled(memory, longest + 1);
    const std::uintptr_t after = reinterpret_cast<std::uintptr_t>(memory + longest + 1);
    State* const states = reinterpret_cast<State*>(memory + longest + 1 + (alignof(State) - after % alignof(State)) % alignof(State));
    State* const replacementStates = states + longest + 1;
    const Automaton<State> automaton(search, replacementStates + r);
    WorkingText working(area, longest, text);
    // The states at offsets `lower` to `upper` of the text before any
    // match, read from the caller's text from length(search) - 1 bytes
    // before `lower`; no match ends there.
    const auto statesBefore = [&](std::size_t lower, std::size_t upper) {
        std::size_t t = lower >= m - 1 ? lower - (m - 1) : 0;
        if (t == lower) states[lower] = 0;
        for (State state = 0; t < upper; ++t) {
            state = automaton.step(state, text[t]);
            if (t + 1 >= lower) states[t + 1] = state;
        }
    };
    const auto ended = static_cast<State>(m);
    std::ptrdiff_t replacementFrom = -1;  // the state the kept states were read from
    // The offset of the first match not settled, reading the back, which
    // begins with the replacement, from offset `from`, the point, with its
    // state; npos when there is none. A match that ends at offset e of the
    // text has the position e - m + 1 (positions count from 1).
    const auto scan = [&](std::size_t from) {
        const Bytes back = working.back();
        State state = states[from];
        std::size_t k = 0;
        if (r > 0) {
            if (static_cast<std::ptrdiff_t>(state) != replacementFrom) {
                replacementFrom = state;
                for (std::size_t j = 0; j < r; ++j) replacementStates[j] = state = automaton.step(state, replacement[j]);
            }
            std::memcpy(states + from + 1, replacementStates, r * sizeof(State));
            // No match ends before offset m of the text.
            const std::size_t j = from + 1 >= m ? 0 : m - from - 1;
            if (j < r) {
                settled.clearThrough(from + r + 1 - m);
                const std::size_t e =
                    j + firstUnsettledEnd(replacementStates + j, r - j, ended, settled.flags() + (from + j + 2 - m));
                if (e < r) return from + e + 1 - m;
            }
            state = replacementStates[r - 1];
            k = r;
        }
        for (; k < back.size(); ++k) {
            state = automaton.step(state, back[k]);
            states[from + k + 1] = state;
            if (state == ended && !settled.contains(from + k + 2 - m)) return from + k + 1 - m;
        }
        return Bytes::npos;
    };
    std::size_t known = first;  // the states from here on hold
    statesBefore(first, first);
    std::size_t at = first;  // offset in the text of the first unsettled match
    while (at != Bytes::npos) {
        settled.add(at + 1);
        if (grows && working.length() - m + r > capacity) break;
        if (at < known) {
            const std::size_t lower = known - at >= m ? at : (known >= m ? known - m : 0);
            statesBefore(lower, known);
            known = lower;
        }
        working.spliceAt(at, m, replacement);
        at = scan(at);
    }
    if (at != Bytes::npos || working.length() > capacity) {
        out.clear();
        out.append(text);
        return;
    }
    const std::size_t length = working.closeUp();
    if (area == out.tail())
        out.commit(length);
    else
        out.append(Bytes(area, length));
}

// How each step is made to cost the bytes it looks at.

// A byte of the search text as the text is scanned for it: the bytes that
// fold to it. A Latin letter has two forms, which differ only in bit 0x20,
// so both are found at once by setting that bit before comparing with the
// small letter; every other byte has one form and is compared as it is.
struct FoldedByte {
    unsigned char wanted;
    unsigned char ignored;  // 0x20 for a Latin letter, 0 for another byte, 0xFF for any byte

    static FoldedByte of(char c) noexcept {
        const auto b = static_cast<unsigned char>(c);
        const auto ignored = static_cast<unsigned char>((b | 0x20) >= 'a' && (b | 0x20) <= 'z' ? 0x20 : 0);
        return {static_cast<unsigned char>(b | ignored), ignored};
    }
    static FoldedByte any() noexcept { return {0xFF, 0xFF}; }
    bool matches(char c) const noexcept { return (static_cast<unsigned char>(c) | ignored) == wanted; }
};

// A match begins at a byte that folds to the search text's first byte
// followed by one that folds to its second (any byte for a search text of
// one byte): in ordinary text, where the first letter alone is common, two
// bytes leave few false starts. The places are found sixteen at a time;
// each is then compared with the search text, its first sixteen bytes at
// once. A text's last sixteen bytes are looked at one by one.
Finder::Finder(Bytes search) noexcept : search_(search) {
    const FoldedByte first = FoldedByte::of(search[0]);
    const FoldedByte second = search.size() > 1 ? FoldedByte::of(search[1]) : FoldedByte::any();
    firstWanted_ = Blocks::splat(first.wanted);
    firstIgnored_ = Blocks::splat(first.ignored);
    secondWanted_ = Blocks::splat(second.wanted);
    secondIgnored_ = Blocks::splat(second.ignored);
    // FoldedByte's folding, on all the bytes at once.
    const std::size_t held = search.size() < kBlock ? search.size() : kBlock;
    const Block head = Blocks::loadFew(search.data(), held);
    const Block latin = Blocks::inRange(Blocks::bitOr(head, Blocks::splat(0x20)), 'a', 26);
    headIgnored_ = Blocks::bitAnd(latin, Blocks::splat(0x20));
    headWanted_ = Blocks::bitOr(head, headIgnored_);
    headLanes_ = static_cast<std::uint32_t>((std::uint64_t{1} << held) - 1);
}

std::size_t Finder::next(Bytes s, std::size_t from) const noexcept {
    if (s.size() < search_.size() || from > s.size() - search_.size()) return Bytes::npos;
    if (longAgreements_) return twoWay_.next(s, from);
    const std::size_t last = s.size() - search_.size();  // the last offset a match can begin at
    std::size_t i = from;
    // Each test reads the byte after its block too (the second byte of a start).
    for (; i + kBlock < s.size(); i += kBlock) {
        for (std::uint32_t starts = startsIn(s.data() + i); starts != 0; starts &= starts - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(starts));
            if (at > last) return Bytes::npos;
            // A place within sixteen bytes of the end holds a search text of
            // fewer than sixteen bytes, compared byte by byte.
            if (at + kBlock > s.size()) {
                if (matchesAt(s, at)) return at;
                continue;
            }
            if (!headAgrees(s, at)) continue;
            if (search_.size() <= kBlock || restAgrees(s, at)) return at;
            return fallOver(s, at + 1);
        }
    }
    for (; i <= last; ++i)
        if (startsAt(s, i) && matchesAt(s, i)) return i;
    return Bytes::npos;
}

// One bit for each of the sixteen places from `from` on where a match can
// begin.
std::uint32_t Finder::startsIn(const char* from) const noexcept {
    const Block first = Blocks::equal(Blocks::bitOr(Blocks::load(from), firstIgnored_), firstWanted_);
    // Most blocks of a text hold no first byte at all.
    if (Blocks::laneMask(first) == 0) return 0;
    const Block second = Blocks::equal(Blocks::bitOr(Blocks::load(from + 1), secondIgnored_), secondWanted_);
    return Blocks::laneMask(Blocks::bitAnd(first, second));
}

bool Finder::startsAt(Bytes s, std::size_t at) const noexcept {
    return FoldedByte::of(search_[0]).matches(s[at]) &&
           (search_.size() == 1 || FoldedByte::of(search_[1]).matches(s[at + 1]));
}

// The block with its small Latin letters made capitals (foldLatinUpper).
Block foldedBlock(Block b) noexcept {
    return Blocks::bitAndNot(Blocks::bitAnd(Blocks::inRange(b, 'a', 26), Blocks::splat(0x20)), b);
}

// Whether the search text is found at `at`, which leaves room for it: its
// first sixteen bytes compared at once, then the rest sixteen at a time
// (the last sixteen overlapping the ones before), so that a long search
// text that agrees at many places costs a sixteenth of a byte-by-byte
// compare. The first `fresh` bytes of s are read one at a time, as is
// the end of s.
bool Finder::matchesAt(Bytes s, std::size_t at) const noexcept {
    const std::size_t m = search_.size();
    if (at + kBlock > s.size()) {
        for (std::size_t j = 0; j < m; ++j)
            if (foldLatinUpper(s[at + j]) != foldLatinUpper(search_[j])) return false;
        return true;
    }
    return headAgrees(s, at) && restAgrees(s, at);
}

// The first sixteen bytes of the search text (or all of a shorter one) at
// `at`, which leaves sixteen bytes of s.
bool Finder::headAgrees(Bytes s, std::size_t at) const noexcept {
    const Block head = Blocks::equal(Blocks::bitOr(Blocks::load(s.data() + at), headIgnored_), headWanted_);
    return (Blocks::laneMask(head) & headLanes_) == headLanes_;
}

// The search text past its first sixteen bytes at `at`, which leaves room.
bool Finder::restAgrees(Bytes s, std::size_t at) const noexcept {
    const std::size_t m = search_.size();
    for (std::size_t j = kBlock; j < m; j += kBlock) {
        const std::size_t k = j + kBlock <= m ? j : m - kBlock;
        const Block agree = Blocks::equal(foldedBlock(Blocks::load(s.data() + at + k)),
                                          foldedBlock(Blocks::load(search_.data() + k)));
        if (Blocks::laneMask(agree) != 0xFFFF) return false;
    }
    return true;
}

// A place where more than sixteen bytes agreed and yet no match began:
// in a text such as 5000 "a" searched for 254 "a" and a "b", every place
// agrees that far, and the compares above would cost the search text's
// length at each. From here on the search is Two-Way's, linear in the
// text; a search text of sixteen bytes or fewer never comes here.
std::size_t Finder::fallOver(Bytes s, std::size_t from) const noexcept {
    longAgreements_ = true;
    twoWay_.prepare(search_);
    return twoWay_.next(s, from);
}

template <typename Less>
std::size_t TwoWay::greatestSuffix(std::size_t& period, Less less) const noexcept {
    // Offsets shifted by one: `start` 0 stands for the suffix before byte 0.
    const std::size_t m = search_.size();
    std::size_t start = 0, j = 1, k = 1;
    period = 1;
    while (j + k <= m) {
        const char a = folded(j + k - 1), b = folded(start + k - 1);
        if (less(a, b)) {
            j += k;
            k = 1;
            period = j - start;
        } else if (a == b) {
            if (k != period) {
                ++k;
            } else {
                j += period;
                k = 1;
            }
        } else {
            start = j;
            j = start + 1;
            k = period = 1;
        }
    }
    return start;  // the suffix begins at byte `start`
}

void TwoWay::prepare(Bytes search) noexcept {
    search_ = search;
    const auto byteLess = [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    };
    const auto byteGreater = [](char a, char b) {
        return static_cast<unsigned char>(a) > static_cast<unsigned char>(b);
    };
    std::size_t p = 0, q = 0;
    const std::size_t i = greatestSuffix(p, byteLess), j = greatestSuffix(q, byteGreater);
    cut_ = i > j ? i : j;
    period_ = i > j ? p : q;
    // The left part, bytes [0, cut), repeats at the period.
    periodic_ = cut_ + period_ <= search.size();
    for (std::size_t k = 0; periodic_ && k < cut_; ++k) periodic_ = folded(k) == folded(k + period_);
    if (!periodic_) {
        const std::size_t left = cut_, right = search.size() - cut_;
        period_ = (left > right ? left : right) + 1;
    }
}

std::size_t TwoWay::next(Bytes s, std::size_t from) const noexcept {
    const std::size_t m = search_.size();
    if (s.size() < m) return Bytes::npos;
    const auto agrees = [&](std::size_t at, std::size_t i) { return foldLatinUpper(s[at + i]) == folded(i); };
    // `memory`: in the periodic case, how many of the first bytes are known to
    // agree at this place, from the match before.
    std::size_t memory = 0;
    for (std::size_t at = from; at <= s.size() - m;) {
        std::size_t i = cut_ > memory ? cut_ : memory;
        while (i < m && agrees(at, i)) ++i;
        if (i < m) {
            at += i - cut_ + 1;
            memory = 0;
            continue;
        }
        std::size_t left = cut_;
        while (left > memory && agrees(at, left - 1)) --left;
        if (left <= memory) return at;
        at += period_;
        memory = periodic_ ? m - period_ : 0;
    }
    return Bytes::npos;
}

// The text is kept in an area that holds its longest form, as two runs:
// the front at the area's start and the back at its end, with a gap
// between them, placed where the next pass starts looking. A pass then
// looks at one run of bytes, and a splice moves only the bytes between the
// gap and the match, the replacement, and the few bytes before the
// replacement that the next pass looks at again: a pass costs the bytes it
// looks at, not the length of the text.
WorkingText::WorkingText(char* area, std::size_t size, Bytes text) noexcept
    : area_(area), size_(size), point_(0), back_(size - text.size()) {
    std::memcpy(area_ + back_, text.data(), text.size());
}

Bytes WorkingText::back() const noexcept { return Bytes(area_ + back_, size_ - back_); }

void WorkingText::spliceAt(std::size_t at, std::size_t removed, Bytes inserted) noexcept {
    if (at >= point_) {
        std::memmove(area_ + point_, area_ + back_, at - point_);
        back_ += at - point_;
    } else {
        back_ -= point_ - at;
        std::memmove(area_ + back_, area_ + at, point_ - at);
    }
    point_ = at;
    back_ += removed;
    back_ -= inserted.size();
    if (!inserted.empty()) std::memcpy(area_ + back_, inserted.data(), inserted.size());
}

std::size_t WorkingText::closeUp() noexcept {
    const std::size_t length = this->length();
    std::memmove(area_ + point_, area_ + back_, size_ - back_);
    point_ = length;
    back_ = size_;
    return length;
}

// The settled positions are flags, cleared a stretch at a time a little
// past the furthest one settled: most passes settle a position a few bytes
// on, and clearing all of them up front would cost more than a short text's
// passes.
void SettledPositions::add(std::size_t position) noexcept {
    constexpr std::size_t kStretch = 64;
    if (position > cleared_) {
        const std::size_t upTo = position + kStretch < size_ ? position + kStretch : size_ - 1;
        std::memset(flags_ + cleared_ + 1, 0, upTo - cleared_);
        cleared_ = upTo;
    }
    flags_[position] = 1;
}

void SettledPositions::clearThrough(std::size_t position) noexcept {
    if (position <= cleared_) return;
    std::memset(flags_ + cleared_ + 1, 0, position - cleared_);
    cleared_ = position;
}

// The fast paths.
//
// Whether no match of the search text can begin inside a replacement just
// made, or in the bytes before it that the next pass looks at, other than
// at the replacement's own start (which that pass has settled). It cannot
// when, placed at any other offset against the replacement, the search text
// disagrees with it somewhere they overlap. Too costly to tell for long
// texts (false then, which is always safe).
bool replacementIsInert(Bytes search, Bytes replacement) noexcept {
    const std::size_t m = search.size(), r = replacement.size();
    if (r == 0 || m * r > 4096) return false;
    // Whether the two agree where they overlap, the search text's byte
    // searchFrom placed on the replacement's byte replacementFrom.
    const auto overlapAgrees = [&](std::size_t searchFrom, std::size_t replacementFrom) {
        for (std::size_t i = 0; searchFrom + i < m && replacementFrom + i < r; ++i)
            if (foldLatinUpper(search[searchFrom + i]) != foldLatinUpper(replacement[replacementFrom + i]))
                return false;
        return true;
    };
    // Only a placing whose first overlapping bytes agree is compared further.
    const FoldedByte replacementStart = FoldedByte::of(replacement[0]), searchStart = FoldedByte::of(search[0]);
    for (std::size_t k = 1; k < m; ++k)  // the search text begins k bytes before the replacement
        if (replacementStart.matches(search[k]) && overlapAgrees(k, 0)) return false;
    for (std::size_t d = 1; d < r; ++d)  // the search text begins at byte d of the replacement
        if (searchStart.matches(replacement[d]) && overlapAgrees(0, d)) return false;
    return true;
}

// The passes when the replacement is inert: then each pass finds the first
// match after the previous one's end in the text as it was passed, at a
// position past every one settled so far (nothing before a replacement
// moves, and the next match begins after it), so the passes come to one
// sweep over the caller's text, each match from the first, at `offset`,
// replaced, left to right and not overlapping, straight into the result
// area. It needs no working memory, and copies each byte once.
void replaceInOneSweep(const Finder& finder, Bytes text, std::size_t offset, Bytes search, Bytes replacement,
                       ResultArea& out) noexcept {
    const std::size_t capacity = out.room();
    char* to = out.tail();
    std::size_t written = 0;  // bytes of the result in the area
    std::size_t copied = 0;   // bytes of the text done with
    while (offset != Bytes::npos) {
        const std::size_t kept = offset - copied;
        // The result is never shorter than what is written of it.
        if (written + kept + replacement.size() > capacity) break;
        std::memcpy(to + written, text.data() + copied, kept);
        std::memcpy(to + written + kept, replacement.data(), replacement.size());
        written += kept + replacement.size();
        copied = offset + search.size();
        offset = finder.next(text, copied);
    }
    const std::size_t rest = text.size() - copied;
    if (offset != Bytes::npos || written + rest > capacity) {
        out.clear();
        out.append(text);
        return;
    }
    std::memcpy(to + written, text.data() + copied, rest);
    out.commit(written + rest);
}

// One byte for one: every byte that folds to the search byte becomes the
// replacement byte, sixteen bytes at a time; the last sixteen again, from
// the caller's text, for the bytes after the last whole block. The text
// keeps its length.
void replaceEachByte(Bytes text, char search, char replacement, ResultArea& out) noexcept {
    const FoldedByte wanted = FoldedByte::of(search);
    const Block wantedLanes = Blocks::splat(wanted.wanted), ignoredLanes = Blocks::splat(wanted.ignored);
    const Block substitute = Blocks::splat(static_cast<unsigned char>(replacement));
    const auto replaced = [&](Block b) {
        const Block hits = Blocks::equal(Blocks::bitOr(b, ignoredLanes), wantedLanes);
        return Blocks::bitOr(Blocks::bitAndNot(hits, b), Blocks::bitAnd(hits, substitute));
    };
    char* to = out.tail();
    if (text.size() < kBlock) {
        char block[kBlock];
        Blocks::store(block, replaced(Blocks::loadFew(text.data(), text.size())));
        std::memcpy(to, block, text.size());
    } else {
        for (std::size_t i = 0; i + kBlock <= text.size(); i += kBlock)
            Blocks::store(to + i, replaced(Blocks::load(text.data() + i)));
        const std::size_t last = text.size() - kBlock;
        Blocks::store(to + last, replaced(Blocks::load(text.data() + last)));
    }
    out.commit(text.size());
}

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

    // The first pass reads the caller's text as it is: a call that finds
    // nothing sets nothing up.
    const Finder finder(search);
    const std::size_t first = finder.next(text, 0);
    if (first == Bytes::npos) return unchanged();
    if (search.size() == 1 && replacement.size() == 1)
        return text.size() > capacity ? unchanged() : replaceEachByte(text, search[0], replacement[0], out);
    if (replacementIsInert(search, replacement))
        return replaceInOneSweep(finder, text, first, search, replacement, out);

    // The text never grows past its own length, or, when it does grow, is
    // given up before it gets longer than the capacity: it is rewritten in
    // the result area itself, unless it is longer than that area (it may yet
    // shrink into it). Such a text and the passes' working memory take the
    // lent memory, or the heap's for the length of the call.
    const std::size_t longest = grows ? capacity : text.size();
    const bool inResultArea = longest <= capacity;
    const std::size_t m = search.size();
    const std::size_t needed = (inResultArea ? 0 : longest) +
                               (m < 0x100     ? passesMemory<std::uint8_t>(search, replacement, longest)
                                : m < 0x10000 ? passesMemory<std::uint16_t>(search, replacement, longest)
                                              : passesMemory<std::uint32_t>(search, replacement, longest));
    // malloc, not nothrow new: that one raises and catches bad_alloc inside
    // the C++ run-time, and the first exception of a thread needs memory the
    // C library makes for the thread, or it ends the process.
    const std::unique_ptr<void, decltype(&std::free)> borrowed(needed > scratch.size ? std::malloc(needed) : nullptr,
                                                               &std::free);
    if (needed > scratch.size && !borrowed) return out.clear();  // as a call whose area cannot be had
    unsigned char* memory = borrowed ? static_cast<unsigned char*>(borrowed.get()) : scratch.data;
    char* area = out.tail();
    if (!inResultArea) {
        area = reinterpret_cast<char*>(memory);
        memory += longest;
    }
    if (m < 0x100) return replaceByPasses<std::uint8_t>(text, first, search, replacement, area, longest, memory, out);
    if (m < 0x10000)
        return replaceByPasses<std::uint16_t>(text, first, search, replacement, area, longest, memory, out);
    replaceByPasses<std::uint32_t>(text, first, search, replacement, area, longest, memory, out);
}

}  // namespace sanvel
