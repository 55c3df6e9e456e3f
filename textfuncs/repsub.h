// RepSub(text, search, replacement): every occurrence of search replaced,
// the case of the Latin letters "a" to "z" ignored (Cyrillic and every other
// byte match exactly); the replacement goes in as it was passed.
//
// It works in passes. Each pass replaces the first occurrence whose position
// has not been settled on by an earlier pass, then searches the changed text
// again from the start. The settled positions are the positions as they
// were when recorded; they are never shifted. So:
//   - a match the replacement makes across its edges is found again:
//     ("xaab", "ab", "b") gives "xb";
//   - a replacement that starts with the search text is not replaced at its
//     own start: ("ab", "a", "ab") gives "abb";
//   - an occurrence slid onto a settled position is skipped:
//     ("aaaa", "a", "") gives "aa", ("abab", "ab", "") gives "ab";
//   - an empty search text, or one longer than the text, changes nothing.
// When the passes would never end (("a", "a", "aa") grows the text forever)
// or would end with more than 5000 characters, the text comes back as it was
// passed, cut to 5000 characters: a half-done replacement is never returned.
#ifndef SANVEL_TEXTFUNCS_REPSUB_H
#define SANVEL_TEXTFUNCS_REPSUB_H

#include <cstddef>

#include "boundary/result_area.h"

namespace sanvel {

// Working memory the caller lends to a call; a call that needs more takes it
// from the heap for the length of the call, and gives the empty text when
// the heap has none. The passes over a text of n bytes need about 2n bytes
// (the capacity for n when the replacement is longer than the search text;
// n more for a text longer than the result area), and a table of the search
// text's length + 1 rows of a power of two at least its number of distinct
// bytes (Latin case folded) + 1: 16 KB holds the passes of the declared
// lengths for search texts of up to 15 distinct bytes.
struct Scratch {
    unsigned char* data;
    std::size_t size;
};

void replaceAll(Bytes text, Bytes search, Bytes replacement, ResultArea& out, Scratch scratch) noexcept;

}  // namespace sanvel

#endif
