// The exported entry points: a thin layer that reads the host's arguments,
// lends each call its thread's result area and returns its address.
//
// Declared in SQL by sql/declare_sanvel.sql, for example (word for word):
//   DECLARE EXTERNAL FUNCTION GETFIO
//       CSTRING(250) CHARACTER SET WIN1251
//       RETURNS CSTRING(200) CHARACTER SET WIN1251
//       ENTRY_POINT 'GetFio' MODULE_NAME 'SANVEL';
#include "boundary/exports.h"

#include <cstdint>
#include <cstring>

#include "boundary/flags.h"
#include "boundary/result_area.h"
#include "boundary/thread_areas.h"
#include "dates/age.h"
#include "person/brigada.h"
#include "person/fio.h"
#include "person/palata.h"
#include "textfuncs/lower.h"
#include "textfuncs/repsub.h"

namespace {

using namespace sanvel;

// One area per function per thread (boundary/thread_areas.h): two calls in
// progress never share one, and nothing is allocated that the server would
// have to free. The server copies a result before the same thread calls the
// function again; a program that passes a result straight back in is
// answered too (below).

// A function's earlier result passed back in (Lower(Lower(x)), or a text
// inside it) lies in the area this call is about to overwrite. The texts are
// read first; those that lie in the area are then moved onto a copy of the
// area on the stack of the call, at the same offsets, before a byte of the
// area changes. The area's last byte is always zero (it starts zeroed, and
// ResultArea writes nothing there but a result's closing zero), so a text
// inside the area ends inside it. When nothing is passed back this costs a
// subtraction and a comparison per text and one branch.
template <std::size_t Capacity>
class OwnResultsCopied {
public:
    template <std::size_t N>
    OwnResultsCopied(const Area<Capacity>& area, Bytes (&texts)[N]) noexcept {
        bool inside = false;
        for (Bytes text : texts) inside |= area.holds(text.data());
        if (!inside) [[likely]]
            return;
        std::memcpy(copy_, area.bytes, sizeof copy_);
        for (Bytes& text : texts)
            if (area.holds(text.data())) text = Bytes(copy_ + (text.data() - area.bytes), text.size());
    }

private:
    char copy_[Capacity + 1];
};

// RepSub's working memory for texts of the declared lengths, on the stack of
// the call: it is needed only during the call. Larger texts borrow from the
// heap for the call.
struct alignas(8) RepSubScratch {
    unsigned char bytes[16 * 1024];
};

std::int16_t readSmallInteger(const std::int16_t* value) noexcept { return value == nullptr ? 0 : *value; }

// Runs a core function into the thread's area `which`, once its text
// arguments, all read already, have been copied out of it where they lay
// there; `compute` reads them from `texts`. A thread whose areas cannot be
// had (the heap is full) gets the empty text. The core functions are
// noexcept and raise nothing: a throw would end the process there, so there
// is nothing to catch here.
template <std::size_t Capacity, std::size_t N, typename Compute>
const char* intoArea(Area<Capacity> ThreadAreas::*which, Bytes (&texts)[N], Compute compute) noexcept {
    ThreadAreas* const areas = threadAreas();
    if (areas == nullptr) [[unlikely]]
        return "";
    Area<Capacity>& area = areas->*which;
    const OwnResultsCopied own(area, texts);
    ResultArea out(area.bytes, Capacity);
    compute(out);
    return out.text();
}

}  // namespace

extern "C" {

const char* SANVEL_CALL Lower(const char* text) noexcept {
    Bytes texts[] = {readTextPrefix(text, kLowerCapacity)};
    return intoArea(&ThreadAreas::lower, texts, [&](ResultArea& out) { lower(texts[0], out); });
}

const char* SANVEL_CALL RepSub(const char* text, const char* search, const char* replacement) noexcept {
    Bytes texts[] = {readText(text), readText(search), readText(replacement)};
    RepSubScratch repSubScratch;
    return intoArea(&ThreadAreas::repSub, texts, [&](ResultArea& out) {
        replaceAll(texts[0], texts[1], texts[2], out, Scratch{repSubScratch.bytes, sizeof repSubScratch.bytes});
    });
}

const char* SANVEL_CALL GetPalata(const char* list, const std::int16_t* item) noexcept {
    Bytes texts[] = {readText(list)};
    const std::int16_t n = readSmallInteger(item);
    return intoArea(&ThreadAreas::palata, texts, [&](ResultArea& out) { listItem(texts[0], n, out); });
}

const char* SANVEL_CALL GetHBS(const std::int16_t* flag) noexcept { return flagSign(readSmallInteger(flag)); }

const char* SANVEL_CALL GetBrigada(const char* member1, const char* member2, const char* member3,
                                   const char* member4, const std::int16_t* prefix) noexcept {
    const std::int16_t n = readSmallInteger(prefix);
    // A member is read no further than its prefix (at least its first byte,
    // which tells whether it is empty) and the line's capacity.
    const std::size_t limit = n < 1 ? 1 : (static_cast<std::size_t>(n) < kBrigadaCapacity ? n : kBrigadaCapacity);
    Bytes members[kBrigadaMembers] = {readTextPrefix(member1, limit), readTextPrefix(member2, limit),
                                      readTextPrefix(member3, limit), readTextPrefix(member4, limit)};
    return intoArea(&ThreadAreas::brigada, members, [&](ResultArea& out) { rosterLine(members, n, out); });
}

const char* SANVEL_CALL GetAgeStr(const char* birth, const char* reference) noexcept {
    Bytes dates[] = {readTextPrefix(birth, kDateFieldsLength), readTextPrefix(reference, kDateFieldsLength)};
    return intoArea(&ThreadAreas::ageStr, dates, [&](ResultArea& out) { ageText(dates[0], dates[1], out); });
}

std::int32_t SANVEL_CALL GetAge(const char* birth, const char* reference) noexcept {
    return age(readTextPrefix(birth, kDateFieldsLength), readTextPrefix(reference, kDateFieldsLength));
}

const char* SANVEL_CALL GetFio(const char* fullName) noexcept {
    Bytes texts[] = {readText(fullName)};
    return intoArea(&ThreadAreas::fio, texts, [&](ResultArea& out) { surnameWithInitials(texts[0], out); });
}

const char* SANVEL_CALL GetAlias(const char* name, const char* alias) noexcept {
    if (aliasChosen(alias)) return alias;
    return name == nullptr ? "" : name;
}

}  // extern "C"
