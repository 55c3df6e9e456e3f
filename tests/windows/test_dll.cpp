// SANVEL.dll as a Windows server loads it: LoadLibrary, every entry point by
// name and by ordinal, calls through cdecl pointers, and several threads at
// once. Prints "N passed, M failed"; the exit code is the number failed.
//   test_dll.exe [path\to\SANVEL.dll]
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "boundary/exports.h"
#include "cp1251.h"

namespace {

// Pointers of exactly the exported functions' types (cdecl on x86).
template <auto& Function>
using EntryPoint = decltype(&Function);

// Plain ints without a lock: only the main thread calls expect. The worker threads count their
// mismatches in their own ThreadJob, and callFromThreads turns those into results after the wait.
int passed = 0, failed = 0;

// Labels may contain tested text in CP1251 bytes, so the label goes through utf8 before printing.
void expect(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", sanvel::test::utf8(what).c_str());
    }
}

// Null is tested before the comparison, because a std::string must not be compared with a null
// pointer. A null result counts as a failure and is shown as (null).
void expectText(const char* result, const std::string& expected, const std::string& what) {
    expect(result != nullptr && expected == result, what + " gave [" + (result ? result : "(null)") + "]");
}

struct Entry {
    const char* name;
    WORD ordinal;
    FARPROC address;
};

// Addresses stay null until main fills them in. After that the table is only read, which is why
// the worker threads can search it without a lock.
Entry entries[] = {
    {"Lower", 1, nullptr},  {"RepSub", 2, nullptr}, {"GetPalata", 3, nullptr},
    {"GetHBS", 4, nullptr}, {"GetBrigada", 5, nullptr}, {"GetAgeStr", 6, nullptr},
    {"GetAge", 7, nullptr}, {"GetFio", 8, nullptr},    {"GetAlias", 9, nullptr},
};

// The template argument supplies only the pointer type, and the string picks the address. The
// compiler cannot check that the two agree, so each caller must name the same function twice. An
// unknown name gives null.
template <auto& Function>
EntryPoint<Function> entry(const char* name) {
    for (const Entry& e : entries)
        if (std::string(e.name) == name) return reinterpret_cast<EntryPoint<Function>>(reinterpret_cast<void*>(e.address));
    return nullptr;
}

std::string w(const char* utf8) { return sanvel::test::cp1251(utf8); }

// The local pointers hide the global functions of the same names, so the calls below go through
// the addresses taken from the loaded DLL. Main must have found every entry point first, since no
// pointer is tested here.
void callEveryFunction() {
    auto Lower = entry<::Lower>("Lower");
    auto RepSub = entry<::RepSub>("RepSub");
    auto GetPalata = entry<::GetPalata>("GetPalata");
    auto GetHBS = entry<::GetHBS>("GetHBS");
    auto GetBrigada = entry<::GetBrigada>("GetBrigada");
    auto GetAgeStr = entry<::GetAgeStr>("GetAgeStr");
    auto GetAge = entry<::GetAge>("GetAge");
    auto GetFio = entry<::GetFio>("GetFio");
    auto GetAlias = entry<::GetAlias>("GetAlias");

    // Two blanks are not treated as one: "Ivanov Ivan" gives "Ivanov I.", but with a second blank
    // the expected result is "Ivanov I.v.". The last row pins the length limit: 300 characters in,
    // 200 out.
    const std::pair<std::string, std::string> fio[] = {
        {w("Иванов Иван Иванович"), w("Иванов И.И.")}, {"Ivanov Ivan", "Ivanov I."}, {"Ivanov  Ivan", "Ivanov I.v."},
        {"A  B", "A B.."}, {"", ""}, {std::string(300, 'W'), std::string(200, 'W')},
    };
    for (const auto& [in, out] : fio) expectText(GetFio(in.c_str()), out, "GetFio " + in.substr(0, 30));
    expectText(GetFio(nullptr), "", "GetFio(null)");

    const std::pair<std::string, std::string> lower[] = {
        {w("ИВАНОВ Иван Ё"), w("иванов иван ё")}, {w("ЎЇҐЄІЂЉЊЌЋЏЈЅЃ"), w("ўїґєіђљњќћџјѕѓ")}, {"ABC Def", "abc def"},
    };
    for (const auto& [in, out] : lower) expectText(Lower(in.c_str()), out, "Lower " + in);

    // "xaab" becomes "xab", and the "ab" this forms is replaced too, giving "xb". Yet "aaaa" with
    // an empty replacement keeps two letters. Latin case is ignored, Cyrillic case is not, and a
    // replacement that is the search text doubled leaves the text unchanged.
    struct Rep { std::string text, search, replacement, expected; };
    const Rep rep[] = {
        {"Hello World", "world", "There", "Hello There"}, {"xaab", "ab", "b", "xb"}, {"ab", "a", "ab", "abb"},
        {"aaaa", "a", "", "aa"}, {w("Москва МОСКВА москва"), w("москва"), "X", w("Москва МОСКВА X")},
        {"a", "a", "aa", "a"}, {"a.b.c", ".", "..", "a.b.c"},
    };
    for (const auto& r : rep)
        expectText(RepSub(r.text.c_str(), r.search.c_str(), r.replacement.c_str()), r.expected, "RepSub " + r.text);

    // 257 is 0x0101, whose low byte is 1: a callee that read one byte instead of two would answer
    // "+" for it.
    const std::int16_t two = 2, three = 3, one = 1, other = 257, minus = -1;
    expectText(GetPalata(w("Палата 1;Палата 2;").c_str(), &two), w("Палата 2"), "GetPalata 2");
    // Empty items count: A is item 1, the empty one item 2, B item 3. In the next call Ward2 has
    // no closing semicolon, so it is not an item.
    expectText(GetPalata("A;;B;", &three), "B", "GetPalata 3");
    expectText(GetPalata("Ward1;Ward2", &two), "", "GetPalata unterminated");
    expectText(GetHBS(&one), "+", "GetHBS 1");
    expectText(GetHBS(&other), "-", "GetHBS 257");
    expectText(GetBrigada("Petrov", "Sidorov", "Kuznetsov", "Smirnov", &three), "Pet,Sid,Kuz,Smi", "GetBrigada 3");
    // An empty member drops itself and everyone after it, commas included.
    expectText(GetBrigada("Petrov", "", "Kuznetsov", "Smirnov", &three), "Pet", "GetBrigada empty member");
    expectText(GetBrigada("Petrov", "Sidorov", "Kuznetsov", "Smirnov", &minus), ",,,", "GetBrigada -1");

    // Time of day is ignored, so 09:00 on the birthday already counts. From year -1 to 2001 is
    // 2002, less one because 1 May precedes 1 June: GetAge gives 2001 while GetAgeStr gives an
    // empty text. A one-digit month yields 0 and an empty text.
    struct Age { const char* birth; const char* reference; std::int32_t years; const char* text; };
    const Age ages[] = {
        {"1960-05-17", "2001-05-17", 41, "41"}, {"1960-05-17", "2001-05-16", 40, "40"},
        {"1960-05-17 10:00:00", "2001-05-17 09:00:00", 41, "41"}, {"-001-06-01", "2001-05-01", 2001, ""},
        {"1100-01-01", "2001-01-01", 901, "901"}, {"1960-5-17", "2001-05-17", 0, ""},
    };
    for (const auto& a : ages) {
        expect(GetAge(a.birth, a.reference) == a.years, std::string("GetAge ") + a.birth + " " + a.reference);
        expectText(GetAgeStr(a.birth, a.reference), a.text, std::string("GetAgeStr ") + a.birth);
    }

    char name[] = "Name", alias[] = "Alias", empty[] = "";
    // Compares addresses, not texts: the function must hand back one of its own arguments.
    expect(GetAlias(name, alias) == alias, "GetAlias returns the alias argument");
    expect(GetAlias(name, empty) == name, "GetAlias returns the name argument");
    expect(std::string(name) == "Name" && std::string(alias) == "Alias", "GetAlias leaves its arguments");
}

struct ThreadJob {
    std::string name, expected;
    int mismatches = 0;
};

// Each thread uses a different name, so a result overwritten by another thread shows up as a
// mismatch.
DWORD WINAPI runJob(LPVOID parameter) {
    auto* job = static_cast<ThreadJob*>(parameter);
    auto GetFio = entry<::GetFio>("GetFio");
    auto RepSub = entry<::RepSub>("RepSub");
    for (int i = 0; i < 20000; ++i) {
        if (job->expected != GetFio(job->name.c_str())) ++job->mismatches;
        if (std::string(RepSub(job->name.c_str(), " ", "_")).find(' ') != std::string::npos) ++job->mismatches;
    }
    return 0;
}

void callFromThreads() {
    constexpr int kThreads = 8;
    ThreadJob jobs[kThreads];
    HANDLE threads[kThreads];
    for (int i = 0; i < kThreads; ++i) {
        jobs[i].name = w("Фамилия") + std::to_string(i) + w(" Имя Отчество");
        jobs[i].expected = w("Фамилия") + std::to_string(i) + w(" И.О.");
        threads[i] = CreateThread(nullptr, 0, runJob, &jobs[i], 0, nullptr);
        expect(threads[i] != nullptr, "CreateThread");
    }
    // The jobs live on this stack frame and their counters are read without a lock, so every
    // thread must have ended before the loop below.
    WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
    for (int i = 0; i < kThreads; ++i) {
        CloseHandle(threads[i]);
        expect(jobs[i].mismatches == 0, "thread " + std::to_string(i) + " read only its own results");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "SANVEL.dll";
    HMODULE module = LoadLibraryA(path);
    expect(module != nullptr, std::string("LoadLibrary ") + path);
    if (module == nullptr) {
        std::printf("%d passed, %d failed\n", passed, failed);
        return 1;
    }
    bool complete = true;
    for (Entry& e : entries) {
        FARPROC byName = GetProcAddress(module, e.name);
        // The ordinal travels in the low word of the name pointer, which GetProcAddress takes as a
        // number instead of a string.
        FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(e.ordinal));
        expect(byName != nullptr, std::string("by name: ") + e.name);
        expect(byName == byOrdinal, std::string("by ordinal ") + std::to_string(e.ordinal) + ": " + e.name);
        e.address = byName;
        complete = complete && byName != nullptr;
    }
    expect(GetProcAddress(module, MAKEINTRESOURCEA(10)) == nullptr, "no ordinal 10");
    // One absent name skips all the calls, which would otherwise go through a null pointer.
    if (complete) {
        callEveryFunction();
        callFromThreads();
    }
    FreeLibrary(module);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
