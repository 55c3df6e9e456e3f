// The text primitives every function computes with.
//
// Texts are single-byte throughout: one byte is one character, and every
// position and count is a byte count. Positions are 1-based; 0 stands for
// "no match". The primitives work on views of the caller's bytes, so a
// function can compute its result without copying its arguments. (The
// changing primitives the functions' rules are stated in, which the tests'
// literal passes use, are in tests/text_ops.h.)
#ifndef SANVEL_BOUNDARY_TEXT_H
#define SANVEL_BOUNDARY_TEXT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace sanvel {

using Bytes = std::string_view;
using Position = std::ptrdiff_t;
using Count = std::ptrdiff_t;

// The bytes of a text argument up to its zero byte; a null address is the
// empty text. readTextPrefix stops after limit bytes, for a function that
// never looks further (so it reads nothing it does not need).
Bytes readText(const char* text) noexcept;
Bytes readTextPrefix(const char* text, std::size_t limit) noexcept;

// Position of the first occurrence of pattern in s, or 0. An empty pattern
// never matches. Inline: the functions call it once or twice per row.
inline Position find(Bytes pattern, Bytes s) noexcept {
    if (pattern.empty() || pattern.size() > s.size()) return 0;
    if (pattern.size() == 1) {
        const void* at = std::memchr(s.data(), pattern[0], s.size());
        return at == nullptr ? 0 : static_cast<const char*>(at) - s.data() + 1;
    }
    const auto at = s.find(pattern);
    return at == Bytes::npos ? 0 : static_cast<Position>(at) + 1;
}

// At most count bytes of s from index on. An index of 0 or below counts as 1
// without shortening count; a count of 0 or below, or an index past the end,
// gives the empty text.
inline Bytes substring(Bytes s, Position index, Count count) noexcept {
    const auto length = static_cast<Position>(s.size());
    if (count <= 0 || index > length) return Bytes();
    const Position from = index < 1 ? 1 : index;
    const Count available = length - from + 1;
    return Bytes(s.data() + (from - 1), static_cast<std::size_t>(count < available ? count : available));
}

// A whole 32-bit integer: leading spaces (byte 32 only), then either an
// optional sign and decimal digits, or a hexadecimal prefix ("$", "x", "X",
// "0x", "0X") and at most 8 significant hex digits taken as a bit pattern.
// Anything else, a trailing byte included, is no integer.
std::optional<std::int32_t> readInteger(Bytes s) noexcept;

// The decimal digits of a value, "-" first when negative.
class DecimalText {
public:
    explicit DecimalText(std::int64_t value) noexcept;
    Bytes view() const noexcept { return Bytes(digits_.data() + start_, digits_.size() - start_); }

private:
    std::array<char, 21> digits_{};
    std::size_t start_ = 0;
};

namespace detail {
struct ByteMap {
    std::array<unsigned char, 256> to{};
    constexpr unsigned char operator()(unsigned char b) const { return to[b]; }
};

constexpr ByteMap makeLatinUpper() {
    ByteMap map;
    for (int b = 0; b < 256; ++b)
        map.to[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
    return map;
}

// Windows-1251: every capital letter of the code page, not only the Russian
// ones, maps to its small letter. A fixed table rather than the platform's
// case mapping, because the data is Windows-1251 whatever the server's locale.
constexpr ByteMap makeLower1251() {
    ByteMap map;
    for (int b = 0; b < 256; ++b) map.to[b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b) map.to[b] = static_cast<unsigned char>(b + 32);
    for (int b = 0xC0; b <= 0xDF; ++b) map.to[b] = static_cast<unsigned char>(b + 32);  // А..Я
    constexpr unsigned char pairs[][2] = {
        {0x80, 0x90},  // Ђ ђ
        {0x81, 0x83},  // Ѓ ѓ
        {0x8A, 0x9A},  // Љ љ
        {0x8C, 0x9C},  // Њ њ
        {0x8D, 0x9D},  // Ќ ќ
        {0x8E, 0x9E},  // Ћ ћ
        {0x8F, 0x9F},  // Џ џ
        {0xA1, 0xA2},  // Ў ў
        {0xA3, 0xBC},  // Ј ј
        {0xA5, 0xB4},  // Ґ ґ
        {0xA8, 0xB8},  // Ё ё
        {0xAA, 0xBA},  // Є є
        {0xAF, 0xBF},  // Ї ї
        {0xB2, 0xB3},  // І і
        {0xBD, 0xBE},  // Ѕ ѕ
    };
    for (const auto& pair : pairs) map.to[pair[0]] = pair[1];
    return map;
}
}  // namespace detail

inline constexpr detail::ByteMap latinUpper = detail::makeLatinUpper();
inline constexpr detail::ByteMap lower1251 = detail::makeLower1251();

// "a" to "z" become "A" to "Z"; every other byte, Cyrillic included, stays.
inline char foldLatinUpper(char c) noexcept {
    return static_cast<char>(latinUpper(static_cast<unsigned char>(c)));
}

}  // namespace sanvel

#endif
