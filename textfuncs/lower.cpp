#include "textfuncs/lower.h"

namespace sanvel {

void lower(Bytes text, ResultArea& out) noexcept {
    const std::size_t taken = text.size() < out.room() ? text.size() : out.room();
    char* to = out.tail();
    for (std::size_t i = 0; i < taken; ++i) to[i] = lowerByCodePage(text[i]);
    out.commit(taken);
}

}  // namespace sanvel
