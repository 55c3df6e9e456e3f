// GetPalata(list, item): the item-th item of a list whose items each end
// with ";" ("Ward1;Ward2;Ward3;"), cut to its first 30 characters.
//
// Item 1 is the first. Text after the last ";" is no item, so
// "Ward1;Ward2" has one item; an item may be empty ("A;;B;" item 2). An item
// number of 0 or below, or past the last item, gives the empty text, and so
// does a list without ";".
#ifndef SANVEL_PERSON_PALATA_H
#define SANVEL_PERSON_PALATA_H

#include <cstdint>

#include "boundary/result_area.h"

namespace sanvel {

inline constexpr Count kPalataItemLimit = 30;

void listItem(Bytes list, std::int16_t item, ResultArea& out) noexcept;

}  // namespace sanvel

#endif
