#include "person/fio.h"

namespace sanvel {

namespace {

// The cuts are written as views of the name rather than as removals from a
// copy: the name may be long, the result is at most 200 characters, and the
// pieces the result is made of are all known once the two spaces are found.
constexpr Count kCutLimit = 50;

Bytes head(Bytes s, Count n) noexcept { return substring(s, 1, n); }
Bytes from(Bytes s, Count n) noexcept { return substring(s, n + 1, static_cast<Count>(s.size())); }

}  // namespace

void surnameWithInitials(Bytes fullName, ResultArea& out) noexcept {
    const Position firstSpace = find(" ", fullName);
    if (firstSpace == 0) {
        out.append(fullName);
        return;
    }
    const Bytes surname = head(fullName, firstSpace - 1);
    const Bytes rest = from(fullName, firstSpace);
    const Position secondSpace = find(" ", rest);

    // What follows the surname once both spaces are out and the given name
    // is cut to its initial: the initial (if any) and everything after it.
    // Then up to 50 bytes are taken out after the first byte (two words) or
    // after the second byte (three words: the second is the patronymic's
    // initial).
    Bytes initial;
    Bytes after;
    Count kept;
    if (secondSpace > 0) {
        initial = head(rest, secondSpace > 1 ? 1 : 0);
        after = from(rest, secondSpace);
        kept = 2;
    } else {
        initial = head(rest, 1);
        after = from(rest, 1);
        kept = 1;
    }
    // tail = initial + after; keep its first `kept` bytes, drop the next 50.
    const std::size_t tailLength = initial.size() + after.size();
    const auto keptBytes = static_cast<std::size_t>(kept) < tailLength ? static_cast<std::size_t>(kept) : tailLength;
    const std::size_t droppedEnd = keptBytes + kCutLimit < tailLength ? keptBytes + kCutLimit : tailLength;
    auto tailPiece = [&](std::size_t begin, std::size_t end) {
        // The bytes [begin, end) of initial + after, as at most two views.
        if (begin < initial.size()) out.append(initial.substr(begin, (end < initial.size() ? end : initial.size()) - begin));
        const std::size_t afterBegin = begin > initial.size() ? begin - initial.size() : 0;
        if (end > initial.size()) out.append(after.substr(afterBegin, end - initial.size() - afterBegin));
    };

    // The space goes back after the surname, a point after the first initial,
    // and, with three words, a point at the end.
    out.append({surname, " "});
    const std::size_t firstInitialEnd = keptBytes < 1 ? keptBytes : 1;
    tailPiece(0, firstInitialEnd);
    out.append(".");
    tailPiece(firstInitialEnd, keptBytes);
    tailPiece(droppedEnd, tailLength);
    if (secondSpace > 0) out.append(".");
}

}  // namespace sanvel
