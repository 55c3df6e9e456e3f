/*
 * Converts test texts both ways through one mapping, codePoint, from a Windows-1251 byte to its
 * Unicode code point. Going to UTF-8, each byte's code point is encoded directly. Coming back,
 * each decoded character is looked up by trying the bytes against that same mapping, so no second
 * table has to be kept in step.
 */
#include "cp1251.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace sanvel::test {

namespace {

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr std::array<char32_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char32_t codePoint(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
    return kUpperHalf[byte - 0x80];
}

// Three bytes reach U+FFFF, enough for every value codePoint gives. U+0410 becomes 0xD0 0x90.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string cp1251(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // Unsigned, because a negative char would pass the ASCII test below.
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t c;
        std::size_t length;
        if (lead < 0x80) {
            c = lead, length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F, length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F, length = 3;
        } else {
            // Stray continuation bytes and four-byte leads end here.
            throw std::invalid_argument("unsupported UTF-8 in a test text");
        }
        // Checked before the continuation bytes are read, which would otherwise run past the view.
        if (i + length > text.size()) throw std::invalid_argument("truncated UTF-8 in a test text");
        // For 0xD0 0x90, c goes from 0x10 to 0x410, found below as byte 0xC0.
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        bool found = false;
        for (int byte = 0; byte < 256 && !found; ++byte) {
            // U+FFFD only marks the unassigned 0x98, so it must not match as a character.
            if (codePoint(static_cast<unsigned char>(byte)) == c && c != 0xFFFD) {
                out += static_cast<char>(byte);
                found = true;
            }
        }
        if (!found) throw std::invalid_argument("character not in Windows-1251");
    }
    return out;
}

// Accepts any byte, but cp1251 throws on the U+FFFD that 0x98 gives.
std::string utf8(std::string_view text) {
    std::string out;
    for (char c : text) appendUtf8(out, codePoint(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace sanvel::test
