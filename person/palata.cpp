#include "person/palata.h"

namespace sanvel {

void listItem(Bytes list, std::int16_t item, ResultArea& out) noexcept {
    if (item < 1) return;
    for (int number = 1;; ++number) {
        const Position end = find(";", list);
        if (end == 0) return;
        if (number == item) {
            out.append(substring(substring(list, 1, end - 1), 1, kPalataItemLimit));
            return;
        }
        list.remove_prefix(static_cast<std::size_t>(end));
    }
}

}  // namespace sanvel
