// The exported entry points: a thin layer that reads the host's arguments,
// lends each call its thread-local result area and returns its address.
//
// Declared in SQL (the full script is sql/declare_sanvel.sql), for example:
//   DECLARE EXTERNAL FUNCTION GETFIO CSTRING(400) CHARACTER SET WIN1251
//     RETURNS CSTRING(200) CHARACTER SET WIN1251
//     ENTRY_POINT 'GetFio' MODULE_NAME 'SANVEL';
#include "boundary/exports.h"

#include "boundary/flags.h"
#include "boundary/result_area.h"
#include "dates/age.h"
#include "person/brigada.h"
#include "person/fio.h"
#include "person/palata.h"
#include "textfuncs/lower.h"
#include "textfuncs/repsub.h"

namespace {

using namespace sanvel;

// One area per function per thread: two calls in progress never share one,
// and nothing is allocated that the server would have to free. The server
// copies a result before the same thread calls the function again.
template <std::size_t Capacity>
struct Area {
    char bytes[Capacity + 1];
};

thread_local Area<kLowerCapacity> lowerArea;
thread_local Area<kRepSubCapacity> repSubArea;
thread_local Area<kPalataCapacity> palataArea;
thread_local Area<kBrigadaCapacity> brigadaArea;
thread_local Area<kAgeStrCapacity> ageStrArea;
thread_local Area<kFioCapacity> fioArea;

// RepSub's working memory for texts of the declared lengths, on the stack of
// the call: it is needed only during the call. Larger texts borrow from the
// heap for the call.
struct alignas(8) RepSubScratch {
    unsigned char bytes[16 * 1024];
};

std::int16_t readSmallInteger(const std::int16_t* value) noexcept { return value == nullptr ? 0 : *value; }

// Runs a core function into the area. The cores raise nothing; should one
// ever do, the host gets the empty text rather than a terminated process.
template <std::size_t Capacity, typename Compute>
const char* intoArea(Area<Capacity>& area, Compute compute) noexcept {
    ResultArea out(area.bytes, Capacity);
    try {
        compute(out);
    } catch (...) {
        out.clear();
    }
    return out.text();
}

}  // namespace

extern "C" {

const char* SANVEL_CALL Lower(const char* text) noexcept {
    return intoArea(lowerArea, [&](ResultArea& out) { lower(readTextPrefix(text, kLowerCapacity), out); });
}

const char* SANVEL_CALL RepSub(const char* text, const char* search, const char* replacement) noexcept {
    RepSubScratch repSubScratch;
    return intoArea(repSubArea, [&](ResultArea& out) {
        replaceAll(readText(text), readText(search), readText(replacement), out,
                   Scratch{repSubScratch.bytes, sizeof repSubScratch.bytes});
    });
}

const char* SANVEL_CALL GetPalata(const char* list, const std::int16_t* item) noexcept {
    return intoArea(palataArea, [&](ResultArea& out) { listItem(readText(list), readSmallInteger(item), out); });
}

const char* SANVEL_CALL GetHBS(const std::int16_t* flag) noexcept { return flagSign(readSmallInteger(flag)); }

const char* SANVEL_CALL GetBrigada(const char* member1, const char* member2, const char* member3,
                                   const char* member4, const std::int16_t* prefix) noexcept {
    const std::int16_t n = readSmallInteger(prefix);
    // A member is read no further than its prefix (at least its first byte,
    // which tells whether it is empty) and the line's capacity.
    const std::size_t limit = n < 1 ? 1 : (static_cast<std::size_t>(n) < kBrigadaCapacity ? n : kBrigadaCapacity);
    const Bytes members[kBrigadaMembers] = {readTextPrefix(member1, limit), readTextPrefix(member2, limit),
                                            readTextPrefix(member3, limit), readTextPrefix(member4, limit)};
    return intoArea(brigadaArea, [&](ResultArea& out) { rosterLine(members, n, out); });
}

const char* SANVEL_CALL GetAgeStr(const char* birth, const char* reference) noexcept {
    return intoArea(ageStrArea, [&](ResultArea& out) {
        ageText(readTextPrefix(birth, kDateFieldsLength), readTextPrefix(reference, kDateFieldsLength), out);
    });
}

std::int32_t SANVEL_CALL GetAge(const char* birth, const char* reference) noexcept {
    return age(readTextPrefix(birth, kDateFieldsLength), readTextPrefix(reference, kDateFieldsLength));
}

const char* SANVEL_CALL GetFio(const char* fullName) noexcept {
    return intoArea(fioArea, [&](ResultArea& out) { surnameWithInitials(readText(fullName), out); });
}

const char* SANVEL_CALL GetAlias(const char* name, const char* alias) noexcept {
    if (aliasChosen(alias)) return alias;
    return name == nullptr ? "" : name;
}

}  // extern "C"
