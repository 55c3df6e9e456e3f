// The cases of the per-call benchmarks, each with its copy floor: the same
// input texts measured with strlen + memcpy into a thread-local buffer of
// the function's area size. Shared by the in-process benchmark and the
// Windows one, which calls the DLL through the addresses it looks up.
#ifndef SANVEL_BENCH_FUNCTION_CASES_H
#define SANVEL_BENCH_FUNCTION_CASES_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cp1251.h"
#include "cycle_calls.h"

namespace sanvel::bench {

using sanvel::test::cp1251;
using sanvel::test::EntryPoints;

// The floor: what it costs only to read the inputs and copy them out.
template <std::size_t AreaSize>
const char* copyFloor(const std::vector<const char*>& texts) {
    // One buffer per thread for each AreaSize, so the returned pointer outlives the call, but the
    // next call of the same size on that thread overwrites the text.
    thread_local char area[AreaSize];
    std::size_t used = 0;
    for (const char* text : texts) {
        std::size_t length = std::strlen(text);
        // Keeps used at AreaSize - 1 or less, so the subtraction can't wrap and the final zero has
        // room. With AreaSize 4 and two 10-byte dates, the first is cut to 3 bytes and the second
        // to 0, yet strlen has still read both in full.
        if (length > AreaSize - 1 - used) length = AreaSize - 1 - used;
        std::memcpy(area + used, text, length);
        used += length;
    }
    area[used] = '\0';
    return area;
}

// The arguments of one case: texts in the order the entry point takes them, and number for those
// that take a short by address.
struct Inputs {
    std::vector<std::string> texts;
    std::int16_t number = 0;
    // The pointers lead into this object's own strings, so they hold only while it lives
    // unchanged. Callers build the vector once, before the timed loop, to keep its allocation out
    // of the measurement.
    std::vector<const char*> pointers() const {
        std::vector<const char*> p;
        for (const auto& t : texts) p.push_back(t.c_str());
        return p;
    }
};

using Pointers = std::vector<const char*>;

// areaSize picks the copyFloor instance in the callers' switches: 2, 4 and 201 have their own
// branch, and any other value gets 5001. A new size needs a branch in both benchmarks.
struct Case {
    std::string name;
    std::size_t areaSize;
    Inputs inputs;
    // A plain function pointer, so only lambdas without captures fit. Results of different types
    // all come back as const void*.
    const void* (*call)(const EntryPoints&, const Inputs&, const Pointers&);
    bool realistic;
};

// Items count from 1 and each ends with ";", the last one too; 0 items give an empty list.
inline std::string wardList(int items) {
    std::string list;
    for (int i = 1; i <= items; ++i) list += cp1251("Палата ") + std::to_string(i) + ";";
    return list;
}

inline std::string repSubText() {
    // About 200 bytes with three matches of "Москва".
    std::string text = cp1251("Город Москва, улица Тверская, дом 7; адрес: Москва, Россия; ");
    // The sentences come to 136 bytes in cp1251, and spaces fill the rest up to 200.
    text += cp1251("Прописка: Москва, корпус 2, квартира 15, телефон неизвестен; примечаний нет.");
    while (text.size() < 200) text += ' ';
    return text;
}

// About 200 bytes of Latin text: its "m"s and "M"s start false matches of
// "moscow", and it has no ";". With three matches when asked, in three cases.
inline std::string latinText(bool withMatches) {
    std::string text = "Patient admitted from the city hospital ";
    text += withMatches ? "in moscow" : "in Minsk";
    text += ", Mr. Smith, transferred to ward 7 by Dr. Miller, ";
    text += withMatches ? "MOSCOW" : "MINSK";
    text += " office informed, tests normal, mother informed, ";
    text += withMatches ? "Moscow" : "Minsk";
    // The text is 179 bytes with matches and 176 without; the padding brings both to 200, so the
    // two cases differ in matches and not in length.
    text += " address confirmed.";
    while (text.size() < 200) text += ' ';
    return text;
}

// Names must be unique, as the in-process benchmark pairs a call with its floor by name, and the
// prefix "RepSub/" selects the looser target there.
inline std::vector<Case> cases() {
    using E = EntryPoints;
    const auto fio = [](const E& e, const Inputs&, const Pointers& p) -> const void* { return e.GetFio(p[0]); };
    const auto lower = [](const E& e, const Inputs&, const Pointers& p) -> const void* { return e.Lower(p[0]); };
    const auto ageStr = [](const E& e, const Inputs&, const Pointers& p) -> const void* { return e.GetAgeStr(p[0], p[1]); };
    const auto alias = [](const E& e, const Inputs&, const Pointers& p) -> const void* { return e.GetAlias(p[0], p[1]); };
    const auto palata = [](const E& e, const Inputs& in, const Pointers& p) -> const void* { return e.GetPalata(p[0], &in.number); };
    const auto brigada = [](const E& e, const Inputs& in, const Pointers& p) -> const void* {
        return e.GetBrigada(p[0], p[1], p[2], p[3], &in.number);
    };
    const auto repsub = [](const E& e, const Inputs&, const Pointers& p) -> const void* { return e.RepSub(p[0], p[1], p[2]); };
    const auto hbs = [](const E& e, const Inputs& in, const Pointers&) -> const void* { return e.GetHBS(&in.number); };
    // GetAge gives a number, not a text: it is widened to pointer size only to fit the common
    // signature, and must not be dereferenced.
    const auto age = [](const E& e, const Inputs&, const Pointers& p) -> const void* {
        return reinterpret_cast<const void*>(static_cast<std::intptr_t>(e.GetAge(p[0], p[1])));
    };
    const std::string name20 = cp1251("Ким Юрий Сергеевич"), name40 = cp1251("Константинопольская Александра Игоревна");
    // The date rows end one day before the 41st birthday, the timestamp rows on the day itself. In
    // RepSub/capacity the text is exactly 5000 bytes, and its single "5" near the end is replaced
    // by itself, so the length stays 5000.
    return {
        {"GetFio/20", 201, {{name20}}, fio, true},
        {"GetFio/40", 201, {{name40}}, fio, true},
        {"GetFio/capacity", 201, {{std::string(195, 'S') + " Ivan Ivanovich"}}, fio, false},
        {"Lower/30", 201, {{cp1251("ИВАНОВ Иван Иванович, ПЕТРОВ")}}, lower, true},
        {"Lower/30withYo", 201, {{cp1251("ИВАНОВ Иван Иванович, ЁЛКИН")}}, lower, true},
        {"Lower/capacity", 201, {{std::string(200, 'Q')}}, lower, false},
        {"GetPalata/5items/first", 201, {{wardList(5)}, 1}, palata, true},
        {"GetPalata/50items/first", 201, {{wardList(50)}, 1}, palata, true},
        {"GetPalata/50items/last", 201, {{wardList(50)}, 50}, palata, true},
        {"GetBrigada/4members", 201, {{cp1251("Петров"), cp1251("Сидоров"), cp1251("Кузнецов"), cp1251("Смирнов")}, 3}, brigada, true},
        {"GetBrigada/capacity", 201, {{std::string(60, 'a'), std::string(60, 'b'), std::string(60, 'c'), std::string(60, 'd')}, 49}, brigada, false},
        {"GetAge/date", 4, {{"1960-05-17", "2001-05-16"}}, age, true},
        {"GetAge/timestamp", 4, {{"1960-05-17 10:00:00.0000", "2001-05-17 09:00:00.0000"}}, age, true},
        {"GetAgeStr/date", 4, {{"1960-05-17", "2001-05-16"}}, ageStr, true},
        {"GetAgeStr/timestamp", 4, {{"1960-05-17 10:00:00.0000", "2001-05-17 09:00:00.0000"}}, ageStr, true},
        {"GetHBS", 2, {{}, 1}, hbs, true},
        {"GetAlias", 201, {{cp1251("Иванов Иван"), cp1251("Ваня")}}, alias, true},
        {"RepSub/200bytes3matches", 5001, {{repSubText(), cp1251("Москва"), cp1251("Санкт-Петербург")}}, repsub, true},
        {"RepSub/200bytesLatinNoMatch", 5001, {{latinText(false), "moscow", "Kyiv"}}, repsub, true},
        {"RepSub/200bytesLatin3matches", 5001, {{latinText(true), "moscow", "Kyiv"}}, repsub, true},
        {"RepSub/200bytesNoSemicolon", 5001, {{latinText(false), ";", ","}}, repsub, true},
        {"RepSub/22byteName1match", 5001, {{cp1251("Смирнов Иван Андреевич"), cp1251("Иван "), "Ivan "}}, repsub, true},
        {"RepSub/capacity", 5001, {{std::string(4990, 'a') + "0123456789", "5", "5"}}, repsub, false},
    };
}

}  // namespace sanvel::bench

#endif
