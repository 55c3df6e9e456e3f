// The exported entry points: a thin layer that reads the host's arguments,
// lends each call its thread-local result area and returns its address.
//
// Declared in SQL (the full script is sql/declare_sanvel.sql), for example:
//   DECLARE EXTERNAL FUNCTION GETFIO CSTRING(400) CHARACTER SET WIN1251
//     RETURNS CSTRING(200) CHARACTER SET WIN1251
//     ENTRY_POINT 'GetFio' MODULE_NAME 'SANVEL';
#include "boundary/exports.h"

#include <cstring>
#include <functional>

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
// copies a result before the same thread calls the function again; a
// program that passes a result straight back in is answered too (below).
template <std::size_t Capacity>
struct Area {
    char bytes[Capacity + 1];

    bool holds(const char* text) const noexcept {
        // std::less orders any two addresses, even of unrelated objects.
        const std::less<const char*> before;
        return text != nullptr && !before(text, bytes) && before(text, bytes + sizeof bytes);
    }
};

thread_local Area<kLowerCapacity> lowerArea;
thread_local Area<kRepSubCapacity> repSubArea;
thread_local Area<kPalataCapacity> palataArea;
thread_local Area<kBrigadaCapacity> brigadaArea;
thread_local Area<kAgeStrCapacity> ageStrArea;
thread_local Area<kFioCapacity> fioArea;

// A function's earlier result passed back in (Lower(Lower(x)), or a text
// inside it) lies in the area this call is about to overwrite. The texts are
// read first; those that lie in the area are then read from a copy of the
// area on the stack of the call, at the same offsets, and the others where
// they are. The area's last byte is always zero (it starts zeroed, and
// ResultArea writes nothing there but a result's closing zero), so a text
// inside the area ends inside it. Costs two comparisons per argument when
// nothing is passed back. The area is looked up after the texts are read:
// the compiler would otherwise look the thread's area up again after each
// call that reads one.
template <std::size_t Capacity>
class OwnResultsCopied {
public:
    explicit OwnResultsCopied(const Area<Capacity>& area) noexcept : area_(area) {}

    Bytes operator()(Bytes text) noexcept {
        if (!area_.holds(text.data())) [[likely]]
            return text;
        if (!copied_) {
            std::memcpy(copy_, area_.bytes, sizeof copy_);
            copied_ = true;
        }
        return Bytes(copy_ + (text.data() - area_.bytes), text.size());
    }

private:
    const Area<Capacity>& area_;
    bool copied_ = false;
    char copy_[Capacity + 1];
};

// RepSub's working memory for texts of the declared lengths, on the stack of
// the call: it is needed only during the call. Larger texts borrow from the
// heap for the call.
struct alignas(8) RepSubScratch {
    unsigned char bytes[16 * 1024];
};

std::int16_t readSmallInteger(const std::int16_t* value) noexcept { return value == nullptr ? 0 : *value; }

// Runs a core function into the area, once every argument has been read and
// copied out of it where it lay there. The core functions are noexcept and raise nothing: a
// throw would end the process there, so there is nothing to catch here.
template <std::size_t Capacity, typename Compute>
const char* intoArea(Area<Capacity>& area, Compute compute) noexcept {
    ResultArea out(area.bytes, Capacity);
    compute(out);
    return out.text();
}

}  // namespace

extern "C" {

const char* SANVEL_CALL Lower(const char* text) noexcept {
    const Bytes input = readTextPrefix(text, kLowerCapacity);
    auto& area = lowerArea;
    OwnResultsCopied own(area);
    const Bytes lowered = own(input);
    return intoArea(area, [&](ResultArea& out) { lower(lowered, out); });
}

const char* SANVEL_CALL RepSub(const char* text, const char* search, const char* replacement) noexcept {
    const Bytes input = readText(text), pattern = readText(search), substitute = readText(replacement);
    RepSubScratch repSubScratch;
    auto& area = repSubArea;
    OwnResultsCopied own(area);
    const Bytes inputs[] = {own(input), own(pattern), own(substitute)};
    return intoArea(area, [&](ResultArea& out) {
        replaceAll(inputs[0], inputs[1], inputs[2], out, Scratch{repSubScratch.bytes, sizeof repSubScratch.bytes});
    });
}

const char* SANVEL_CALL GetPalata(const char* list, const std::int16_t* item) noexcept {
    const Bytes input = readText(list);
    const std::int16_t n = readSmallInteger(item);
    auto& area = palataArea;
    OwnResultsCopied own(area);
    const Bytes items = own(input);
    return intoArea(area, [&](ResultArea& out) { listItem(items, n, out); });
}

const char* SANVEL_CALL GetHBS(const std::int16_t* flag) noexcept { return flagSign(readSmallInteger(flag)); }

const char* SANVEL_CALL GetBrigada(const char* member1, const char* member2, const char* member3,
                                   const char* member4, const std::int16_t* prefix) noexcept {
    const std::int16_t n = readSmallInteger(prefix);
    // A member is read no further than its prefix (at least its first byte,
    // which tells whether it is empty) and the line's capacity.
    const std::size_t limit = n < 1 ? 1 : (static_cast<std::size_t>(n) < kBrigadaCapacity ? n : kBrigadaCapacity);
    const Bytes read[kBrigadaMembers] = {readTextPrefix(member1, limit), readTextPrefix(member2, limit),
                                         readTextPrefix(member3, limit), readTextPrefix(member4, limit)};
    auto& area = brigadaArea;
    OwnResultsCopied own(area);
    const Bytes members[kBrigadaMembers] = {own(read[0]), own(read[1]), own(read[2]), own(read[3])};
    return intoArea(area, [&](ResultArea& out) { rosterLine(members, n, out); });
}

const char* SANVEL_CALL GetAgeStr(const char* birth, const char* reference) noexcept {
    const Bytes born = readTextPrefix(birth, kDateFieldsLength), seen = readTextPrefix(reference, kDateFieldsLength);
    auto& area = ageStrArea;
    OwnResultsCopied own(area);
    const Bytes dates[] = {own(born), own(seen)};
    return intoArea(area, [&](ResultArea& out) { ageText(dates[0], dates[1], out); });
}

std::int32_t SANVEL_CALL GetAge(const char* birth, const char* reference) noexcept {
    return age(readTextPrefix(birth, kDateFieldsLength), readTextPrefix(reference, kDateFieldsLength));
}

const char* SANVEL_CALL GetFio(const char* fullName) noexcept {
    const Bytes input = readText(fullName);
    auto& area = fioArea;
    OwnResultsCopied own(area);
    const Bytes name = own(input);
    return intoArea(area, [&](ResultArea& out) { surnameWithInitials(name, out); });
}

const char* SANVEL_CALL GetAlias(const char* name, const char* alias) noexcept {
    if (aliasChosen(alias)) return alias;
    return name == nullptr ? "" : name;
}

}  // extern "C"
