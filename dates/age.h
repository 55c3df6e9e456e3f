// GetAge(birth, reference) and GetAgeStr(birth, reference): the number of
// full years between two dates written with the year in characters 1 to 4,
// the month in 6 and 7 and the day in 9 and 10 ("2001-05-17"). The separators
// and anything after the day (a time) are never looked at, and there is no
// calendar: the age comes from comparing the fields.
//
//   - ("1960-05-17", "2001-05-17") is 41, ("1960-05-17", "2001-05-16") is 40.
//   - An empty date, a year of 0 and a reference before the birth give 0.
//   - Every field is read as an integer and held as an unsigned 16-bit value,
//     and the arithmetic is 16-bit too: a year of -1 is 65535, and a birthday
//     still to come in the reference year makes it 0.
//   - All six fields are read before any is compared; a field that is not an
//     integer ("1960-5-17", "1960") gives 0 and the empty text.
//   - GetAgeStr gives the age in decimal, and the empty text for 0. An age of
//     1000 or more does not fit its 3 characters and gives the empty text
//     (a cut number would be a wrong one); GetAge still returns it.
#ifndef SANVEL_DATES_AGE_H
#define SANVEL_DATES_AGE_H

#include <cstdint>
#include <optional>

#include "boundary/result_area.h"

namespace sanvel {

// The characters a date's fields lie in; nothing after them is read.
inline constexpr std::size_t kDateFieldsLength = 10;

// The age, or nothing when a field is not an integer.
std::optional<std::uint16_t> ageInYears(Bytes birth, Bytes reference) noexcept;

std::int32_t age(Bytes birth, Bytes reference) noexcept;
void ageText(Bytes birth, Bytes reference, ResultArea& out) noexcept;

}  // namespace sanvel

#endif
