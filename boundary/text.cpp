/*
 * Turns argument addresses into views and converts between text and integers without allocating.
 * The two readers only measure the caller's bytes, so a view lasts no longer than those bytes do.
 * readInteger strips leading spaces and picks the hexadecimal or decimal reader by prefix; both
 * refuse the whole text at the first unfit byte.
 */
#include "boundary/text.h"

#include <cstring>

namespace sanvel {

Bytes readText(const char* text) noexcept {
    return text == nullptr ? Bytes() : Bytes(text, std::strlen(text));
}

Bytes readTextPrefix(const char* text, std::size_t limit) noexcept {
    if (text == nullptr) return Bytes();
    // memchr stops at the first zero byte it finds: nothing past it or the
    // limit is read.
    const void* zero = std::memchr(text, '\0', limit);
    return Bytes(text, zero == nullptr ? limit : static_cast<std::size_t>(static_cast<const char*>(zero) - text));
}

namespace {

int hexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> readHexadecimal(Bytes digits) noexcept {
    if (digits.empty()) return std::nullopt;
    std::uint32_t pattern = 0;
    int significant = 0;
    for (char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0) return std::nullopt;
        // Leading zeros don't count, so "$00000000FF" gives 255, while a ninth significant digit
        // is refused before the shift could drop bits.
        if (significant > 0 || digit != 0) ++significant;
        if (significant > 8) return std::nullopt;
        pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
    }
    // The top bit becomes the sign: "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> readDecimal(Bytes text) noexcept {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated as a magnitude, so that -2147483648 needs no special case.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Tested after each digit, so the magnitude is at most 2147483648 before the next
        // multiplication and can't overflow 64 bits, however long the text.
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::optional<std::int32_t> readInteger(Bytes s) noexcept {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    if (s.front() == '$' || s.front() == 'x' || s.front() == 'X') return readHexadecimal(s.substr(1));
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return readHexadecimal(s.substr(2));
    return readDecimal(s);
}

DecimalText::DecimalText(std::int64_t value) noexcept {
    // Filled from the end, because the remainder yields the lowest digit first: -120 stores 0, 2,
    // 1, then the sign, and start_ becomes 17.
    std::size_t at = digits_.size();
    // Negated digit by digit, so the smallest value needs no special case.
    const bool negative = value < 0;
    // The body runs at least once, so 0 gives "0".
    do {
        const auto digit = static_cast<int>(value % 10);
        digits_[--at] = static_cast<char>('0' + (negative ? -digit : digit));
        value /= 10;
    } while (value != 0);
    if (negative) digits_[--at] = '-';
    start_ = at;
}

}  // namespace sanvel
