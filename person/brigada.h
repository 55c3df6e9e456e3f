// GetBrigada(m1, m2, m3, m4, prefix): the first prefix characters of each
// member, joined with ",": ("Petrov", "Sidorov", "Kuznetsov", "Smirnov", 3)
// gives "Pet,Sid,Kuz,Smi".
//
// The first empty member ends the line, even when later ones are not empty:
// ("Petrov", "", "Kuznetsov", "Smirnov", 3) gives "Pet", and an empty first
// member gives the empty text. A prefix of 0 or below takes nothing of a
// member but still writes the commas between members: ",,,". A line longer
// than 200 characters is cut to its first 200.
#ifndef SANVEL_PERSON_BRIGADA_H
#define SANVEL_PERSON_BRIGADA_H

#include <cstdint>

#include "boundary/result_area.h"

namespace sanvel {

inline constexpr int kBrigadaMembers = 4;

void rosterLine(const Bytes (&members)[kBrigadaMembers], std::int16_t prefix, ResultArea& out) noexcept;

}  // namespace sanvel

#endif
