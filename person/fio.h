// GetFio(fullName): the surname and the initials.
//
// "Иванов Иван Иванович" gives "Иванов И.И.", "Ivanov Ivan" gives
// "Ivanov I.", a single word comes back as it is, the empty text stays empty.
// Only the first two spaces and byte positions count; letters are never
// looked at. Edges, all of them what the cuts below produce:
//   - a fourth word goes with the patronymic: "A B C D" gives "A B.C.";
//   - at most 50 bytes are taken out after an initial, so an excess stays:
//     "Ivanov " and a given name of 60 letters keep its last 9 after "I.";
//   - "Ivanov  Ivan" (two spaces) gives "Ivanov I.v.", " " gives " .",
//     "Ivanov " gives "Ivanov .", " Ivan" gives " I.", "A  B" gives "A B..";
//   - a result of more than 200 characters is cut to its first 200.
#ifndef SANVEL_PERSON_FIO_H
#define SANVEL_PERSON_FIO_H

#include "boundary/result_area.h"

namespace sanvel {

void surnameWithInitials(Bytes fullName, ResultArea& out) noexcept;

}  // namespace sanvel

#endif
