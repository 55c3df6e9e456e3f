// The calls of one thread in a load/call/unload cycle: all nine entry points,
// with texts long enough to reach the block-at-a-time code, and every
// result checked. The tag makes each thread's texts its own, so two threads
// sharing a result area would read each other's results. Header-only: the
// Linux and the Windows cycle programs both use it.
#ifndef SANVEL_TESTS_CYCLE_CALLS_H
#define SANVEL_TESTS_CYCLE_CALLS_H

#include <cstdint>
#include <string>

#include "boundary/exports.h"

namespace sanvel::test {

struct EntryPoints {
    decltype(&::Lower) Lower = nullptr;
    decltype(&::RepSub) RepSub = nullptr;
    decltype(&::GetPalata) GetPalata = nullptr;
    decltype(&::GetHBS) GetHBS = nullptr;
    decltype(&::GetBrigada) GetBrigada = nullptr;
    decltype(&::GetAgeStr) GetAgeStr = nullptr;
    decltype(&::GetAge) GetAge = nullptr;
    decltype(&::GetFio) GetFio = nullptr;
    decltype(&::GetAlias) GetAlias = nullptr;

    // Resolves every entry point with find(name); false when one is missing.
    template <typename Find>
    bool resolve(Find find) {
        return set(Lower, find("Lower")) & set(RepSub, find("RepSub")) & set(GetPalata, find("GetPalata")) &
               set(GetHBS, find("GetHBS")) & set(GetBrigada, find("GetBrigada")) &
               set(GetAgeStr, find("GetAgeStr")) & set(GetAge, find("GetAge")) & set(GetFio, find("GetFio")) &
               set(GetAlias, find("GetAlias"));
    }

private:
    template <typename Fn, typename Address>
    static bool set(Fn& fn, Address address) {
        fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(address));
        return address != nullptr;
    }
};

inline std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The texts and expected results of one thread; Windows-1251 bytes.
struct CycleCase {
    explicit CycleCase(int tag) {
        const std::string n = std::to_string(tag);
        // "ИВАНОВ Ё " / "иванов ё " in Windows-1251, repeated past 16 bytes.
        upper = repeated("\xC8\xC2\xC0\xCD\xCE\xC2 IVAN \xA8 ", 12) + "TAG" + n;
        lower = repeated("\xE8\xE2\xE0\xED\xEE\xE2 ivan \xB8 ", 12) + "tag" + n;
        fullName = "\xD4\xE0\xEC\xE8\xEB\xE8\xFF" + n + " \xC8\xEC\xFF \xCE\xF2\xF7\xE5\xF1\xF2\xE2\xEE";  // Фамилия Имя Отчество
        shortName = "\xD4\xE0\xEC\xE8\xEB\xE8\xFF" + n + " \xC8.\xCE.";
        text = repeated("Hello World ", 40) + n;
        replaced = repeated("Hello There ", 40) + n;
        for (int k = 1; k <= 40; ++k) list += "Ward " + std::to_string(k) + "-" + n + ";";
        item = "Ward 37-" + n;
        member = n + "Petrov";
        line = (n + "Petrov").substr(0, 4) + ",Sido,Kuzn,Smir";
        birth = std::to_string(1900 + tag % 90) + "-05-17";
        years = 2001 - (1900 + tag % 90);
        flag = static_cast<std::int16_t>(tag == 1 ? 2 : tag);
    }

    // The number of calls whose result was wrong.
    int run(const EntryPoints& e) const {
        const std::int16_t one = 1, four = 4, thirtySeven = 37;
        int wrong = 0;
        auto check = [&](bool ok) { wrong += ok ? 0 : 1; };
        auto same = [&](const char* result, const std::string& expected) { check(result != nullptr && expected == result); };
        same(e.Lower(upper.c_str()), lower);
        same(e.RepSub(text.c_str(), "world", "There"), replaced);
        same(e.GetPalata(list.c_str(), &thirtySeven), item);
        same(e.GetHBS(&one), "+");
        same(e.GetHBS(&flag), "-");
        same(e.GetBrigada(member.c_str(), "Sidorov", "Kuznetsov", "Smirnov", &four), line);
        same(e.GetAgeStr(birth.c_str(), "2001-05-17"), years < 1000 && years > 0 ? std::to_string(years) : "");
        check(e.GetAge(birth.c_str(), "2001-05-17") == years);
        same(e.GetFio(fullName.c_str()), shortName);
        check(e.GetAlias(fullName.c_str(), member.c_str()) == member.c_str());
        check(e.GetAlias(fullName.c_str(), "") == fullName.c_str());
        return wrong;
    }

    std::string upper, lower, fullName, shortName, text, replaced, list, item, member, line, birth;
    int years = 0;
    std::int16_t flag = 0;
};

}  // namespace sanvel::test

#endif
