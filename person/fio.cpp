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
    // tail = initial + after: its first `kept` bytes stay (at most two, so
    // they are copied out), the next 50 go, and the excess after them stays.
    const std::size_t tailLength = initial.size() + after.size();
    const std::size_t keptBytes = static_cast<std::size_t>(kept) < tailLength ? static_cast<std::size_t>(kept) : tailLength;
    const auto tailByte = [&](std::size_t i) { return i < initial.size() ? initial[i] : after[i - initial.size()]; };

    // The space goes back after the surname and a point after the first
    // initial: " I." then the second initial, if any.
    char initials[4] = {' '};
    std::size_t length = 1;
    if (keptBytes > 0) initials[length++] = tailByte(0);
    initials[length++] = '.';
    if (keptBytes > 1) initials[length++] = tailByte(1);
    out.append({surname, Bytes(initials, length)});
    const std::size_t excessFrom = keptBytes + kCutLimit;
    if (excessFrom < tailLength) out.append(after.substr(excessFrom - initial.size()));
    // With three words, a point at the end.
    if (secondSpace > 0) out.append(".");
}

}  // namespace sanvel
