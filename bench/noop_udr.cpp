// A bench-only UDR module, never shipped: for each of the nine UDR functions
// a function that reads nothing and returns the empty text (or 0), with the
// very same input and output messages. The SQL benchmark declares them from
// sql/declare_sanvel_udr.sql itself (NOOP_<name>, 'sanvel_bench_udr!<entry>'),
// so each no-op has its function's declaration: what the server spends on
// the arguments and the result, without the function's own work.
#define FB_UDR_STATUS_TYPE ::Firebird::ThrowStatusWrapper
#include <firebird/UdrCppEngine.h>

namespace {
constexpr unsigned kWin1251 = 52;
}

#define SANVEL_EMPTY_RESULT      \
    FB_UDR_EXECUTE_FUNCTION {    \
        out->result.length = 0;  \
        out->resultNull = FB_FALSE; \
    }

FB_UDR_BEGIN_FUNCTION(Lower)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(200, kWin1251), text));
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(200, kWin1251), result));
    SANVEL_EMPTY_RESULT
FB_UDR_END_FUNCTION

FB_UDR_BEGIN_FUNCTION(RepSub)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(5000, kWin1251), text)(FB_INTL_VARCHAR(255, kWin1251), search)
                              (FB_INTL_VARCHAR(255, kWin1251), replacement));
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(5000, kWin1251), result));
    SANVEL_EMPTY_RESULT
FB_UDR_END_FUNCTION

FB_UDR_BEGIN_FUNCTION(GetPalata)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(4000, kWin1251), list)(FB_SMALLINT, item));
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(30, kWin1251), result));
    SANVEL_EMPTY_RESULT
FB_UDR_END_FUNCTION

// GetPalata's no-op with the list declared 200 characters long instead of
// 4000: what the declared length alone costs.
FB_UDR_BEGIN_FUNCTION(ListOf200)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(200, kWin1251), list)(FB_SMALLINT, item));
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(30, kWin1251), result));
    SANVEL_EMPTY_RESULT
FB_UDR_END_FUNCTION

FB_UDR_BEGIN_FUNCTION(GetHBS)
    FB_UDR_MESSAGE(InMessage, (FB_SMALLINT, flag));
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(1, kWin1251), result));
    SANVEL_EMPTY_RESULT
FB_UDR_END_FUNCTION

FB_UDR_BEGIN_FUNCTION(GetBrigada)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(200, kWin1251), member1)(FB_INTL_VARCHAR(200, kWin1251), member2)
                              (FB_INTL_VARCHAR(200, kWin1251), member3)(FB_INTL_VARCHAR(200, kWin1251), member4)
                              (FB_SMALLINT, prefix));
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(200, kWin1251), result));
    SANVEL_EMPTY_RESULT
FB_UDR_END_FUNCTION

FB_UDR_BEGIN_FUNCTION(GetAgeStr)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(64, kWin1251), birth)(FB_INTL_VARCHAR(64, kWin1251), reference));
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(3, kWin1251), result));
    SANVEL_EMPTY_RESULT
FB_UDR_END_FUNCTION

FB_UDR_BEGIN_FUNCTION(GetAge)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(64, kWin1251), birth)(FB_INTL_VARCHAR(64, kWin1251), reference));
    FB_UDR_MESSAGE(OutMessage, (FB_INTEGER, result));
    FB_UDR_EXECUTE_FUNCTION {
        out->result = 0;
        out->resultNull = FB_FALSE;
    }
FB_UDR_END_FUNCTION

FB_UDR_BEGIN_FUNCTION(GetFio)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(250, kWin1251), fullName));
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(200, kWin1251), result));
    SANVEL_EMPTY_RESULT
FB_UDR_END_FUNCTION

FB_UDR_BEGIN_FUNCTION(GetAlias)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(250, kWin1251), name)(FB_INTL_VARCHAR(250, kWin1251), alias));
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(250, kWin1251), result));
    SANVEL_EMPTY_RESULT
FB_UDR_END_FUNCTION

FB_UDR_IMPLEMENT_ENTRY_POINT
