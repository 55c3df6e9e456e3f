// SANVEL: external functions for InterBase-family servers (Firebird).
//
// The nine entry points below are the library's whole interface. Every text
// argument is the address of a zero-terminated single-byte (Windows-1251)
// text, every small integer the address of a signed 16-bit value. A null
// address reads as the empty text or as 0. No entry point ever writes into
// its arguments.
//
// A text result is the address of a thread-local result area (capacity + 1
// bytes), of a constant text (GetHBS) or of one of the arguments (GetAlias).
// The area stays valid until the same function is called again on the same
// thread, which is after the server has copied the text: no FREE_IT. A
// result may be passed straight back in (Lower(Lower(x))): a call reads its
// arguments before it writes its area.
#ifndef SANVEL_BOUNDARY_EXPORTS_H
#define SANVEL_BOUNDARY_EXPORTS_H

#include <stdint.h>

#if defined(_WIN32)
// The module-definition file names the exports and their ordinals.
#define SANVEL_API
#define SANVEL_CALL __cdecl
#else
#define SANVEL_API __attribute__((visibility("default")))
#define SANVEL_CALL
#endif

#ifdef __cplusplus
#define SANVEL_NOEXCEPT noexcept
extern "C" {
#else
#define SANVEL_NOEXCEPT
#endif

// Ord 1. Text in small letters, Cyrillic included; 200 characters.
SANVEL_API const char* SANVEL_CALL Lower(const char* text) SANVEL_NOEXCEPT;

// Ord 2. Every occurrence of search replaced, Latin letters folded; 5000 characters.
SANVEL_API const char* SANVEL_CALL RepSub(const char* text, const char* search,
                                          const char* replacement) SANVEL_NOEXCEPT;

// Ord 3. The item-th ";"-terminated item of list, at most 30 characters.
SANVEL_API const char* SANVEL_CALL GetPalata(const char* list, const int16_t* item) SANVEL_NOEXCEPT;

// Ord 4. "+" for the flag value 1, "-" for any other.
SANVEL_API const char* SANVEL_CALL GetHBS(const int16_t* flag) SANVEL_NOEXCEPT;

// Ord 5. The first prefix characters of up to four members, joined with ","; 200 characters.
SANVEL_API const char* SANVEL_CALL GetBrigada(const char* member1, const char* member2,
                                              const char* member3, const char* member4,
                                              const int16_t* prefix) SANVEL_NOEXCEPT;

// Ord 6. The age in full years as text, empty instead of 0; 3 characters.
SANVEL_API const char* SANVEL_CALL GetAgeStr(const char* birth, const char* reference) SANVEL_NOEXCEPT;

// Ord 7. The age in full years, 0 to 65535.
SANVEL_API int32_t SANVEL_CALL GetAge(const char* birth, const char* reference) SANVEL_NOEXCEPT;

// Ord 8. Surname with initials: "Иванов Иван Иванович" gives "Иванов И.И."; 200 characters.
SANVEL_API const char* SANVEL_CALL GetFio(const char* fullName) SANVEL_NOEXCEPT;

// Ord 9. The alias argument when it is not empty, else the name argument.
SANVEL_API const char* SANVEL_CALL GetAlias(const char* name, const char* alias) SANVEL_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
