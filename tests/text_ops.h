// The changing primitives the functions' rules are stated in, and whole-text
// forms of the byte mappings: what the tests and their literal passes
// compute with. The module itself works on views (boundary/text.h) and
// needs none of these.
#ifndef SANVEL_TESTS_TEXT_OPS_H
#define SANVEL_TESTS_TEXT_OPS_H

#include <initializer_list>
#include <string>

#include "boundary/text.h"

namespace sanvel {

// Removes at most count bytes from index on; nothing for an index outside
// the text or a count below 1.
void remove(std::string& s, Position index, Count count);
// Inserts piece before index, an index below 1 counting as 1 and one past
// the end as the end.
void insert(Bytes piece, std::string& s, Position index);
std::string join(std::initializer_list<Bytes> pieces);

// A capital letter of Windows-1251 becomes its small letter.
inline char lowerByCodePage(char c) noexcept {
    return static_cast<char>(lower1251(static_cast<unsigned char>(c)));
}

std::string foldLatinUpper(Bytes s);
std::string lowerByCodePage(Bytes s);

}  // namespace sanvel

#endif
