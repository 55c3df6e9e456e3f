// Lower(text): the text in small letters, every capital of Windows-1251
// included ("ИВАНОВ Иван" gives "иванов иван", "Ё" gives "ё"). Each byte maps
// to one byte, so the length stays; a text of more than 200 characters comes
// back as its first 200, lowered.
#ifndef SANVEL_TEXTFUNCS_LOWER_H
#define SANVEL_TEXTFUNCS_LOWER_H

#include "boundary/result_area.h"

namespace sanvel {

void lower(Bytes text, ResultArea& out) noexcept;

}  // namespace sanvel

#endif
