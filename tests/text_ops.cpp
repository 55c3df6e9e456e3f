/*
 * Edits texts in place and maps them byte by byte, taking positions from 1 and converting them to
 * offsets from 0 only when calling std::string.
 */
#include "text_ops.h"

namespace sanvel {

void remove(std::string& s, Position index, Count count) {
    const auto length = static_cast<Position>(s.size());
    if (s.empty() || index < 1 || index > length || count < 1) return;
    // For "abc" at index 2 this is 2, so a count of 50 erases just "bc".
    const Count available = length - index + 1;
    s.erase(static_cast<std::size_t>(index - 1),
            static_cast<std::size_t>(count < available ? count : available));
}

void insert(Bytes piece, std::string& s, Position index) {
    if (piece.empty()) return;
    const auto length = static_cast<Position>(s.size());
    const Position at = index < 1 ? 1 : (index > length + 1 ? length + 1 : index);
    s.insert(static_cast<std::size_t>(at - 1), piece);
}

std::string join(std::initializer_list<Bytes> pieces) {
    std::string joined;
    for (Bytes piece : pieces) joined.append(piece);
    return joined;
}

std::string foldLatinUpper(Bytes s) {
    std::string folded(s);
    // Picks the overload for a single char, so this is no recursion.
    for (char& c : folded) c = foldLatinUpper(c);
    return folded;
}

std::string lowerByCodePage(Bytes s) {
    std::string lowered(s);
    for (char& c : lowered) c = lowerByCodePage(c);
    return lowered;
}

}  // namespace sanvel
