// GetHBS and GetAlias: the flag and fallback functions.
//
// GetHBS(flag): "+" when the 16-bit flag is exactly 1, "-" for every other
//   value (0, 2, -1, 257). The result is a constant text, never an area.
// GetAlias(name, alias): the alias when it has at least one byte (a lone
//   space counts), otherwise the name. Neither text is copied: the result is
//   one of the two arguments.
#ifndef SANVEL_BOUNDARY_FLAGS_H
#define SANVEL_BOUNDARY_FLAGS_H

#include <cstdint>

#include "boundary/text.h"

namespace sanvel {

inline const char* flagSign(std::int16_t flag) noexcept { return flag == 1 ? "+" : "-"; }

// Only the first byte decides whether the alias is empty.
inline bool aliasChosen(const char* alias) noexcept { return alias != nullptr && alias[0] != '\0'; }

}  // namespace sanvel

#endif
