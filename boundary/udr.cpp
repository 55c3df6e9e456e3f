// The UDR edition: the same nine functions over the same core, for Firebird
// 3, 4 and 5 through the external-routines API (ENGINE UDR). The server
// hands each call its input and output messages; the results are computed
// into an area on the stack and copied into the output message.
//
// Behaves as the legacy declarations do: an SQL NULL argument counts as the
// empty text or 0, a text ends at its first zero byte (as a CSTRING does),
// and no result is ever NULL. Above each function is its statement from
// sql/declare_sanvel_udr.sql, word for word, and its messages give the same
// lengths (tests/test_declarations.cpp holds the two together).
#define FB_UDR_STATUS_TYPE ::Firebird::ThrowStatusWrapper
#include <firebird/UdrCppEngine.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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

constexpr unsigned kWin1251 = 52;  // the server's number for the character set

template <unsigned N>
Bytes textOf(const Firebird::FbVarChar<N>& value, ISC_SHORT null) noexcept {
    return null ? Bytes() : Bytes(value.str, strnlen(value.str, value.length));
}

inline std::int16_t numberOf(ISC_SHORT value, ISC_SHORT null) noexcept { return null ? 0 : value; }

template <unsigned N>
void setText(Firebird::FbVarChar<N>& out, ISC_SHORT& outNull, Bytes text) noexcept {
    const std::size_t length = text.size() < N ? text.size() : N;
    if (length > 0) std::memcpy(out.str, text.data(), length);
    out.length = static_cast<ISC_USHORT>(length);
    outNull = FB_FALSE;
}

// Runs a core function into an area of the given capacity and moves the
// result into the output message. The core functions are noexcept and raise
// nothing: a throw would end the process there, before any handler here or
// in the UDR framework, so there is nothing to catch.
template <std::size_t Capacity, unsigned N, typename Compute>
void computeText(Firebird::FbVarChar<N>& out, ISC_SHORT& outNull, Compute compute) noexcept {
    static_assert(Capacity <= N);
    char area[Capacity + 1];
    ResultArea result(area, Capacity);
    compute(result);
    setText(out, outNull, result.view());
}

// RepSub's working memory for texts of the declared lengths, on the stack of
// the call: nothing of the module outlives a call, in any thread.
struct alignas(8) RepSubScratch {
    unsigned char bytes[16 * 1024];
};

// The server's code for "unable to allocate memory from operating system"
// (isc_virmemexh).
constexpr intptr_t kOutOfMemory = 335544430;

// Each function's factory, in place of the framework's (FB_UDR_BEGIN_FUNCTION):
// - registered at load through a node of its own, where the framework's
//   takes one from the heap and never gives it back (every load of the
//   module leaked them);
// - a function object the heap cannot give fails its statement with the
//   server's out-of-memory error, where the framework's raises bad_alloc
//   (and even nothrow new raises and catches it inside the C++ run-time):
//   the first exception a thread raises in this module needs memory of that
//   thread (the C++ run-time's, linked in, in storage the C library makes
//   at the thread's first use), and with the heap full the C library ends
//   the process there;
// - the messages are described to the server through a status that reports
//   its errors instead of raising them, for the same reason.
// The module then raises nothing, anywhere: a call allocates nothing (its
// areas are on its stack; RepSub borrows from the heap only beyond 16 KB of
// working memory and gives the empty text without it), and the only
// allocation is the function object, made once per statement's function by
// newItem. What is left is the server's own: its UDR engine keeps the
// function objects of each attachment and the messages of each call in its
// own memory, and a failure there raises the server's exception in the
// server's code, which this module never sees and cannot prevent.
// Registration at load takes no memory and reports through a status that
// raises nothing (FactoryRegistration::finish).
template <typename T>
class FunctionFactory : public Firebird::IUdrFunctionFactoryImpl<FunctionFactory<T>, Firebird::ThrowStatusWrapper> {
public:
    explicit FunctionFactory(const char* name) noexcept {
        node_.name = name;
        node_.factory = this;
        node_.next = Firebird::Udr::regFunctions;
        Firebird::Udr::regFunctions = &node_;
    }

    void dispose() {}  // static, as the framework's

    void setup(Firebird::ThrowStatusWrapper* status, Firebird::IExternalContext*, Firebird::IRoutineMetadata*,
               Firebird::IMetadataBuilder* in, Firebird::IMetadataBuilder* out) {
        Firebird::CheckStatusWrapper reported(status);
        T::InMessage::setup(&reported, in);
        T::OutMessage::setup(&reported, out);
    }

    Firebird::IExternalFunction* newItem(Firebird::ThrowStatusWrapper* status, Firebird::IExternalContext* context,
                                         Firebird::IRoutineMetadata* metadata) {
        T* item = new T(status, context, metadata);  // T's own operator new: nullptr when the heap is full
        if (item == nullptr) {
            const intptr_t errors[] = {isc_arg_gds, kOutOfMemory, isc_arg_end};
            status->setErrors(errors);
        }
        return item;
    }

private:
    Firebird::Udr::RegistrationNode<Firebird::IUdrFunctionFactory> node_{};
};

}  // namespace

// FB_UDR_BEGIN_FUNCTION with the factory above, and the messages described
// through a status that reports its errors (MESSAGE).
#define BEGIN_FUNCTION(name)                                                \
    namespace Func##name {                                                  \
    class Impl;                                                             \
    FunctionFactory<Impl> factory(#name);                                   \
    class Impl : public ::Firebird::Udr::Function<Impl, FB_UDR_STATUS_TYPE> { \
    public:                                                                 \
        static void* operator new(std::size_t size) noexcept { return std::malloc(size); } \
        static void operator delete(void* item) noexcept { std::free(item); }             \
        FB__UDR_COMMON_IMPL
#define MESSAGE(name, fields) FB_MESSAGE(name, ::Firebird::CheckStatusWrapper, fields)

// CREATE OR ALTER FUNCTION LOWER1251 (
//     TEXT VARCHAR(200) CHARACTER SET WIN1251)
//     RETURNS VARCHAR(200) CHARACTER SET WIN1251
//     EXTERNAL NAME 'sanvel_udr!Lower' ENGINE UDR;
BEGIN_FUNCTION(Lower)
    MESSAGE(InMessage, (FB_INTL_VARCHAR(200, kWin1251), text));
    MESSAGE(OutMessage, (FB_INTL_VARCHAR(200, kWin1251), result));
    FB_UDR_EXECUTE_FUNCTION {
        computeText<kLowerCapacity>(out->result, out->resultNull,
                                    [&](ResultArea& area) { lower(textOf(in->text, in->textNull), area); });
    }
FB_UDR_END_FUNCTION

// CREATE OR ALTER FUNCTION REPSUB (
//     TEXT VARCHAR(5000) CHARACTER SET WIN1251,
//     SEARCH VARCHAR(255) CHARACTER SET WIN1251,
//     REPLACEMENT VARCHAR(255) CHARACTER SET WIN1251)
//     RETURNS VARCHAR(5000) CHARACTER SET WIN1251
//     EXTERNAL NAME 'sanvel_udr!RepSub' ENGINE UDR;
BEGIN_FUNCTION(RepSub)
    MESSAGE(InMessage, (FB_INTL_VARCHAR(5000, kWin1251), text)
                              (FB_INTL_VARCHAR(255, kWin1251), search)
                              (FB_INTL_VARCHAR(255, kWin1251), replacement));
    MESSAGE(OutMessage, (FB_INTL_VARCHAR(5000, kWin1251), result));
    FB_UDR_EXECUTE_FUNCTION {
        RepSubScratch repSubScratch;
        computeText<kRepSubCapacity>(out->result, out->resultNull, [&](ResultArea& area) {
            replaceAll(textOf(in->text, in->textNull), textOf(in->search, in->searchNull),
                       textOf(in->replacement, in->replacementNull), area,
                       Scratch{repSubScratch.bytes, sizeof repSubScratch.bytes});
        });
    }
FB_UDR_END_FUNCTION

// CREATE OR ALTER FUNCTION GETPALATA (
//     LIST VARCHAR(4000) CHARACTER SET WIN1251,
//     ITEM SMALLINT)
//     RETURNS VARCHAR(30) CHARACTER SET WIN1251
//     EXTERNAL NAME 'sanvel_udr!GetPalata' ENGINE UDR;
BEGIN_FUNCTION(GetPalata)
    MESSAGE(InMessage, (FB_INTL_VARCHAR(4000, kWin1251), list)(FB_SMALLINT, item));
    MESSAGE(OutMessage, (FB_INTL_VARCHAR(30, kWin1251), result));
    FB_UDR_EXECUTE_FUNCTION {
        computeText<kPalataItemLimit>(out->result, out->resultNull, [&](ResultArea& area) {
            listItem(textOf(in->list, in->listNull), numberOf(in->item, in->itemNull), area);
        });
    }
FB_UDR_END_FUNCTION

// CREATE OR ALTER FUNCTION GETHBS (
//     FLAG SMALLINT)
//     RETURNS VARCHAR(1) CHARACTER SET WIN1251
//     EXTERNAL NAME 'sanvel_udr!GetHBS' ENGINE UDR;
BEGIN_FUNCTION(GetHBS)
    MESSAGE(InMessage, (FB_SMALLINT, flag));
    MESSAGE(OutMessage, (FB_INTL_VARCHAR(1, kWin1251), result));
    FB_UDR_EXECUTE_FUNCTION {
        setText(out->result, out->resultNull, flagSign(numberOf(in->flag, in->flagNull)));
    }
FB_UDR_END_FUNCTION

// CREATE OR ALTER FUNCTION GETBRIGADA (
//     MEMBER1 VARCHAR(200) CHARACTER SET WIN1251,
//     MEMBER2 VARCHAR(200) CHARACTER SET WIN1251,
//     MEMBER3 VARCHAR(200) CHARACTER SET WIN1251,
//     MEMBER4 VARCHAR(200) CHARACTER SET WIN1251,
//     PREFIX SMALLINT)
//     RETURNS VARCHAR(200) CHARACTER SET WIN1251
//     EXTERNAL NAME 'sanvel_udr!GetBrigada' ENGINE UDR;
BEGIN_FUNCTION(GetBrigada)
    MESSAGE(InMessage, (FB_INTL_VARCHAR(200, kWin1251), member1)
                              (FB_INTL_VARCHAR(200, kWin1251), member2)
                              (FB_INTL_VARCHAR(200, kWin1251), member3)
                              (FB_INTL_VARCHAR(200, kWin1251), member4)
                              (FB_SMALLINT, prefix));
    MESSAGE(OutMessage, (FB_INTL_VARCHAR(200, kWin1251), result));
    FB_UDR_EXECUTE_FUNCTION {
        const Bytes members[kBrigadaMembers] = {textOf(in->member1, in->member1Null), textOf(in->member2, in->member2Null),
                                                textOf(in->member3, in->member3Null), textOf(in->member4, in->member4Null)};
        computeText<kBrigadaCapacity>(out->result, out->resultNull, [&](ResultArea& area) {
            rosterLine(members, numberOf(in->prefix, in->prefixNull), area);
        });
    }
FB_UDR_END_FUNCTION

// CREATE OR ALTER FUNCTION GETAGESTR (
//     BIRTH VARCHAR(64) CHARACTER SET WIN1251,
//     REFERENCE VARCHAR(64) CHARACTER SET WIN1251)
//     RETURNS VARCHAR(3) CHARACTER SET WIN1251
//     EXTERNAL NAME 'sanvel_udr!GetAgeStr' ENGINE UDR;
BEGIN_FUNCTION(GetAgeStr)
    MESSAGE(InMessage, (FB_INTL_VARCHAR(64, kWin1251), birth)
                              (FB_INTL_VARCHAR(64, kWin1251), reference));
    MESSAGE(OutMessage, (FB_INTL_VARCHAR(3, kWin1251), result));
    FB_UDR_EXECUTE_FUNCTION {
        computeText<kAgeStrCapacity>(out->result, out->resultNull, [&](ResultArea& area) {
            ageText(textOf(in->birth, in->birthNull), textOf(in->reference, in->referenceNull), area);
        });
    }
FB_UDR_END_FUNCTION

// CREATE OR ALTER FUNCTION GETAGE (
//     BIRTH VARCHAR(64) CHARACTER SET WIN1251,
//     REFERENCE VARCHAR(64) CHARACTER SET WIN1251)
//     RETURNS INTEGER
//     EXTERNAL NAME 'sanvel_udr!GetAge' ENGINE UDR;
BEGIN_FUNCTION(GetAge)
    MESSAGE(InMessage, (FB_INTL_VARCHAR(64, kWin1251), birth)
                              (FB_INTL_VARCHAR(64, kWin1251), reference));
    MESSAGE(OutMessage, (FB_INTEGER, result));
    FB_UDR_EXECUTE_FUNCTION {
        out->result = age(textOf(in->birth, in->birthNull), textOf(in->reference, in->referenceNull));
        out->resultNull = FB_FALSE;
    }
FB_UDR_END_FUNCTION

// CREATE OR ALTER FUNCTION GETFIO (
//     FULL_NAME VARCHAR(250) CHARACTER SET WIN1251)
//     RETURNS VARCHAR(200) CHARACTER SET WIN1251
//     EXTERNAL NAME 'sanvel_udr!GetFio' ENGINE UDR;
BEGIN_FUNCTION(GetFio)
    MESSAGE(InMessage, (FB_INTL_VARCHAR(250, kWin1251), fullName));
    MESSAGE(OutMessage, (FB_INTL_VARCHAR(200, kWin1251), result));
    FB_UDR_EXECUTE_FUNCTION {
        computeText<kFioCapacity>(out->result, out->resultNull, [&](ResultArea& area) {
            surnameWithInitials(textOf(in->fullName, in->fullNameNull), area);
        });
    }
FB_UDR_END_FUNCTION

// CREATE OR ALTER FUNCTION GETALIAS (
//     NAME VARCHAR(250) CHARACTER SET WIN1251,
//     ALIAS VARCHAR(250) CHARACTER SET WIN1251)
//     RETURNS VARCHAR(250) CHARACTER SET WIN1251
//     EXTERNAL NAME 'sanvel_udr!GetAlias' ENGINE UDR;
BEGIN_FUNCTION(GetAlias)
    MESSAGE(InMessage, (FB_INTL_VARCHAR(250, kWin1251), name)
                              (FB_INTL_VARCHAR(250, kWin1251), alias));
    MESSAGE(OutMessage, (FB_INTL_VARCHAR(250, kWin1251), result));
    FB_UDR_EXECUTE_FUNCTION {
        const Bytes alias = textOf(in->alias, in->aliasNull);
        setText(out->result, out->resultNull, alias.empty() ? textOf(in->name, in->nameNull) : alias);
    }
FB_UDR_END_FUNCTION

FB_UDR_IMPLEMENT_ENTRY_POINT
