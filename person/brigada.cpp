/*
 * Appends the prefixes in member order, writing each comma only after the next member proves to be
 * non-empty.
 */
#include "person/brigada.h"

namespace sanvel {

void rosterLine(const Bytes (&members)[kBrigadaMembers], std::int16_t prefix, ResultArea& out) noexcept {
    for (int i = 0; i < kBrigadaMembers; ++i) {
        if (members[i].empty()) return;
        if (i > 0) out.append(",");
        out.append(substring(members[i], 1, prefix));
    }
}

}  // namespace sanvel
