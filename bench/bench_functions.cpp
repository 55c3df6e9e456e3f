// Every entry point on realistic inputs and at its capacity, each beside a
// copy floor: the same input texts measured with strlen + memcpy into a
// thread-local buffer of the function's area size. Reported as ratios to
// the floor, with the heap allocations per call counted by a replaced
// global allocator. Targets: at most 4 times the floor on the realistic
// inputs, RepSub's included, and no allocation per call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "boundary/exports.h"
#include "cp1251.h"
#include "ratio_reporter.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using sanvel::test::cp1251;

// The floor: what it costs only to read the inputs and copy them out.
template <std::size_t AreaSize>
const char* copyFloor(const std::vector<const char*>& texts) {
    thread_local char area[AreaSize];
    std::size_t used = 0;
    for (const char* text : texts) {
        std::size_t length = std::strlen(text);
        if (length > AreaSize - 1 - used) length = AreaSize - 1 - used;
        std::memcpy(area + used, text, length);
        used += length;
    }
    area[used] = '\0';
    return area;
}

struct Inputs {
    std::vector<std::string> texts;
    std::int16_t number = 0;
    std::vector<const char*> pointers() const {
        std::vector<const char*> p;
        for (const auto& t : texts) p.push_back(t.c_str());
        return p;
    }
};

template <typename Call>
void measure(benchmark::State& state, Call call) {
    const long before = allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(call());
    state.counters["allocs/call"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

struct Case {
    std::string name;
    std::size_t areaSize;
    Inputs inputs;
    const void* (*call)(const Inputs&, const std::vector<const char*>&);
    bool realistic;
};

std::string wardList(int items) {
    std::string list;
    for (int i = 1; i <= items; ++i) list += cp1251("Палата ") + std::to_string(i) + ";";
    return list;
}

std::string repSubText() {
    // About 200 bytes with three matches of "Москва".
    std::string text = cp1251("Город Москва, улица Тверская, дом 7; адрес: Москва, Россия; ");
    text += cp1251("Прописка: Москва, корпус 2, квартира 15, телефон неизвестен; примечаний нет.");
    while (text.size() < 200) text += ' ';
    return text;
}

// About 200 bytes of Latin text: its "m"s and "M"s start false matches of
// "moscow", and it has no ";". With three matches when asked, in three cases.
std::string latinText(bool withMatches) {
    std::string text = "Patient admitted from the city hospital ";
    text += withMatches ? "in moscow" : "in Minsk";
    text += ", Mr. Smith, transferred to ward 7 by Dr. Miller, ";
    text += withMatches ? "MOSCOW" : "MINSK";
    text += " office informed, tests normal, mother informed, ";
    text += withMatches ? "Moscow" : "Minsk";
    text += " address confirmed.";
    while (text.size() < 200) text += ' ';
    return text;
}

std::vector<Case> cases() {
    using Pointers = std::vector<const char*>;
    const auto fio = [](const Inputs&, const Pointers& p) -> const void* { return GetFio(p[0]); };
    const auto lower = [](const Inputs&, const Pointers& p) -> const void* { return Lower(p[0]); };
    const auto ageStr = [](const Inputs&, const Pointers& p) -> const void* { return GetAgeStr(p[0], p[1]); };
    const auto alias = [](const Inputs&, const Pointers& p) -> const void* { return GetAlias(p[0], p[1]); };
    const auto palata = [](const Inputs& in, const Pointers& p) -> const void* { return GetPalata(p[0], &in.number); };
    const auto brigada = [](const Inputs& in, const Pointers& p) -> const void* {
        return GetBrigada(p[0], p[1], p[2], p[3], &in.number);
    };
    const auto repsub = [](const Inputs&, const Pointers& p) -> const void* { return RepSub(p[0], p[1], p[2]); };
    const auto hbs = [](const Inputs& in, const Pointers&) -> const void* { return GetHBS(&in.number); };
    const auto age = [](const Inputs&, const Pointers& p) -> const void* {
        return reinterpret_cast<const void*>(static_cast<std::intptr_t>(GetAge(p[0], p[1])));
    };
    const std::string name20 = cp1251("Ким Юрий Сергеевич"), name40 = cp1251("Константинопольская Александра Игоревна");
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

void floorFor(benchmark::State& state, const Case& c) {
    const auto pointers = c.inputs.pointers();
    switch (c.areaSize) {
        case 2: measure(state, [&] { return copyFloor<2>(pointers); }); break;
        case 4: measure(state, [&] { return copyFloor<4>(pointers); }); break;
        case 201: measure(state, [&] { return copyFloor<201>(pointers); }); break;
        default: measure(state, [&] { return copyFloor<5001>(pointers); }); break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Case> all = cases();
    for (const Case& c : all) {
        benchmark::RegisterBenchmark(("Floor/" + c.name).c_str(), floorFor, c)->Repetitions(5)->ReportAggregatesOnly();
        benchmark::RegisterBenchmark(("Call/" + c.name).c_str(),
                                     [&c](benchmark::State& state) {
                                         const auto pointers = c.inputs.pointers();
                                         measure(state, [&] { return c.call(c.inputs, pointers); });
                                     })
            ->Repetitions(5)
            ->ReportAggregatesOnly();
    }
    benchmark::Initialize(&argc, argv);
    sanvel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatio of each call to its copy floor (medians, same run):\n");
    bool met = true;
    for (const Case& c : all) {
        const double ratio = reporter.ratio("Call/" + c.name, "Floor/" + c.name);
        if (c.realistic)
            met &= reporter.check(c.name, ratio, 4, true);
        else
            reporter.check(c.name + " (at capacity, no target)", ratio, 1e9, true);
    }
    benchmark::Shutdown();
    return met ? 0 : 1;
}
