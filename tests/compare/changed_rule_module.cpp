// A module for sanvel-compare's tests only, never shipped: the nine entry
// points of the real module, except that GetPalata cuts its item at 29
// characters instead of 30, so that the tool's test sees exactly the calls
// this rule decides differ.
#include <cstring>

#define GetPalata shippedGetPalata
#include "boundary/exports.cpp"
#undef GetPalata

extern "C" SANVEL_API const char* SANVEL_CALL GetPalata(const char* list, const std::int16_t* item) noexcept {
    const char* result = shippedGetPalata(list, item);
    // The result lies in this thread's own area, which the module writes.
    if (std::strlen(result) > 29) const_cast<char*>(result)[29] = '\0';
    return result;
}
