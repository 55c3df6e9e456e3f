// Writes every call the tests make through the loaded module as a seed of
// the fuzz target (tests/fuzz/fuzz_entry_points.cpp's input format: the
// function's byte, the small integer as 16 bits little-endian, then the
// texts separated by zero bytes), when SANVEL_CORPUS_DIR names a folder.
// tests/fuzz/make_corpus.py runs the tests' tables this way, so the seeds are
// the tables' own cases. Test-only: nothing of it is in the module.
#ifndef SANVEL_TESTS_CORPUS_RECORDER_H
#define SANVEL_TESTS_CORPUS_RECORDER_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "boundary/exports.h"

namespace sanvel::test::corpus {

// The real entry points, which the recording ones call.
struct Real {
    decltype(&::Lower) Lower;
    decltype(&::RepSub) RepSub;
    decltype(&::GetPalata) GetPalata;
    decltype(&::GetHBS) GetHBS;
    decltype(&::GetBrigada) GetBrigada;
    decltype(&::GetAgeStr) GetAgeStr;
    decltype(&::GetAge) GetAge;
    decltype(&::GetFio) GetFio;
    decltype(&::GetAlias) GetAlias;
};
inline Real real{};

inline const char* folder() { return std::getenv("SANVEL_CORPUS_DIR"); }

// One seed per distinct input, named by its function and a hash of its bytes.
// A null text is written as the empty one (which it reads as); texts over
// 4096 bytes are left out, to keep the seeds small.
inline void record(std::uint8_t function, const std::int16_t* number, std::initializer_list<const char*> texts) {
    std::string seed(1, static_cast<char>(function));
    const std::int16_t n = number == nullptr ? 0 : *number;
    seed += static_cast<char>(static_cast<std::uint16_t>(n) & 0xFF);
    seed += static_cast<char>(static_cast<std::uint16_t>(n) >> 8);
    bool first = true;
    for (const char* text : texts) {
        if (text != nullptr && std::strlen(text) > 4096) return;
        if (!first) seed += '\0';
        if (text != nullptr) seed += text;
        first = false;
    }
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : seed) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "/%u_%016llx", function, static_cast<unsigned long long>(hash));
    if (FILE* out = std::fopen((std::string(folder()) + name).c_str(), "wb")) {
        std::fwrite(seed.data(), 1, seed.size(), out);
        std::fclose(out);
    }
}

inline const char* Lower(const char* text) noexcept {
    record(0, nullptr, {text});
    return real.Lower(text);
}
inline const char* RepSub(const char* text, const char* search, const char* replacement) noexcept {
    record(1, nullptr, {text, search, replacement});
    return real.RepSub(text, search, replacement);
}
inline const char* GetPalata(const char* list, const std::int16_t* item) noexcept {
    record(2, item, {list});
    return real.GetPalata(list, item);
}
inline const char* GetHBS(const std::int16_t* flag) noexcept {
    record(3, flag, {});
    return real.GetHBS(flag);
}
inline const char* GetBrigada(const char* m1, const char* m2, const char* m3, const char* m4,
                              const std::int16_t* prefix) noexcept {
    record(4, prefix, {m1, m2, m3, m4});
    return real.GetBrigada(m1, m2, m3, m4, prefix);
}
inline const char* GetAgeStr(const char* birth, const char* reference) noexcept {
    record(5, nullptr, {birth, reference});
    return real.GetAgeStr(birth, reference);
}
inline std::int32_t GetAge(const char* birth, const char* reference) noexcept {
    record(6, nullptr, {birth, reference});
    return real.GetAge(birth, reference);
}
inline const char* GetFio(const char* fullName) noexcept {
    record(7, nullptr, {fullName});
    return real.GetFio(fullName);
}
inline const char* GetAlias(const char* name, const char* alias) noexcept {
    record(8, nullptr, {name, alias});
    return real.GetAlias(name, alias);
}

}  // namespace sanvel::test::corpus

#endif
