// The module as a host sees it: its export table, its result areas across
// threads, and its arguments left untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cp1251.h"
#include "library.h"

namespace sanvel::test {
namespace {

const std::set<std::string> kEntryPoints = {"Lower",      "RepSub",    "GetPalata", "GetHBS",  "GetBrigada",
                                            "GetAgeStr",  "GetAge",    "GetFio",    "GetAlias"};

// The names a module defines in its dynamic symbol table, as nm reads them.
std::set<std::string> definedDynamicSymbols(const std::string& module) {
    const std::string command = "nm -D --defined-only '" + module + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::set<std::string> names;
    if (pipe == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        const auto space = text.find_last_of(' ');
        if (space != std::string::npos) names.insert(text.substr(space + 1));
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

TEST(ExportTable, EveryEntryPointIsFoundByName) {
    for (const auto& name : kEntryPoints) EXPECT_NE(dlsym(sanvel().handle(), name.c_str()), nullptr) << name;
    EXPECT_EQ(dlsym(sanvel().handle(), "lower"), nullptr);  // names are case-sensitive
}

TEST(ExportTable, ExportsTheNineEntryPointsAndNothingElse) {
    std::set<std::string> defined = definedDynamicSymbols(SANVEL_MODULE_PATH);
    // The linker's own version node names the module's symbol version, if any.
    std::erase_if(defined, [](const std::string& name) { return name.empty() || name.find('@') != std::string::npos; });
    EXPECT_EQ(defined, kEntryPoints);
}

#ifdef SANVEL_UDR_MODULE_PATH
// The UDR edition exports the server's plugin entry point alone.
TEST(ExportTable, TheUdrModuleExportsItsEntryPointAlone) {
    EXPECT_EQ(definedDynamicSymbols(SANVEL_UDR_MODULE_PATH), std::set<std::string>{"firebird_udr_plugin"});
}
#endif

// Two threads call the same function with different inputs, over and over;
// each must always read its own result in its own area.
TEST(Concurrency, EachThreadGetsItsOwnResultArea) {
    struct Job {
        std::string name, expected;
        const char* area = nullptr;
        int mismatches = 0;
    };
    Job jobs[2] = {{cp1251("Иванов Иван Иванович"), cp1251("Иванов И.И.")}, {"Smith John Paul", "Smith J.P."}};
    std::vector<std::thread> threads;
    for (Job& job : jobs) {
        threads.emplace_back([&job] {
            for (int i = 0; i < 20000; ++i) {
                const char* result = sanvel().GetFio(job.name.c_str());
                job.area = result;
                if (job.expected != result) ++job.mismatches;
                std::this_thread::yield();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(jobs[0].mismatches, 0);
    EXPECT_EQ(jobs[1].mismatches, 0);
    EXPECT_NE(jobs[0].area, jobs[1].area);
}

// Every function on arguments it must only read: the bytes are the same
// after the call.
TEST(Arguments, AreNeverWritten) {
    std::string texts[4] = {cp1251("ИВАНОВ Иван Иванович"), "1960-05-17 10:00", "A;B;C;", "ab ab AB"};
    const std::string before[4] = {texts[0], texts[1], texts[2], texts[3]};
    std::int16_t number = 2;
    sanvel().Lower(texts[0].data());
    sanvel().RepSub(texts[3].data(), texts[3].data(), texts[0].data());
    sanvel().RepSub(texts[3].data(), "ab", "x");
    sanvel().GetPalata(texts[2].data(), &number);
    sanvel().GetHBS(&number);
    sanvel().GetBrigada(texts[0].data(), texts[1].data(), texts[2].data(), texts[3].data(), &number);
    sanvel().GetAgeStr(texts[1].data(), texts[1].data());
    sanvel().GetAge(texts[1].data(), texts[1].data());
    sanvel().GetFio(texts[0].data());
    EXPECT_EQ(sanvel().GetAlias(texts[0].data(), texts[3].data()), texts[3].data());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[i], before[i]);
    EXPECT_EQ(number, 2);
}


// A result passed straight back in: each function called with its own
// earlier result (the very address it returned, or an address inside it) as
// an argument, and with the same address as two arguments. The answer is the
// one its rules give for that text, the same as for a copy of it. The area
// the result lies in is the one the call writes, so the argument must be
// read before a byte of the area changes.
struct PassedBack {
    std::string what;
    std::function<const char*()> earlier;              // leaves a result in the function's area
    std::function<std::string(const char*)> again;     // the call that reads that result
    std::string expected;                              // what the rules give
};

const std::int16_t kOne = 1, kTwo = 2, kThree = 3, kFive = 5;

std::vector<PassedBack> passedBackCases() {
    const auto& m = sanvel();
    return {
        {"Lower(Lower(x))", [&] { return m.Lower(cp1251("ИВАНОВ Иван").c_str()); },
         [&](const char* r) { return std::string(m.Lower(r)); }, cp1251("иванов иван")},
        {"Lower(inside Lower(x))", [&] { return m.Lower("ABC DEF"); },
         [&](const char* r) { return std::string(m.Lower(r + 4)); }, "def"},
        {"RepSub(RepSub(...), ...) as text", [&] { return m.RepSub("Hello World", "world", "There"); },
         [&](const char* r) { return std::string(m.RepSub(r, "there", "you")); }, "Hello you"},
        {"RepSub(RepSub(...), ...) as search", [&] { return m.RepSub("ab", "x", "y"); },
         [&](const char* r) { return std::string(m.RepSub("xxABzz", r, "-")); }, "xx-zz"},
        {"RepSub(RepSub(...), ...) as replacement", [&] { return m.RepSub("ab", "x", "y"); },
         [&](const char* r) { return std::string(m.RepSub("1-2-3", "-", r)); }, "1ab2ab3"},
        {"RepSub(r, r, r)", [&] { return m.RepSub("ab", "x", "y"); },
         [&](const char* r) { return std::string(m.RepSub(r, r, r)); }, "ab"},
        // "b" by "a-b" would never end: the text comes back unchanged.
        {"RepSub(r, inside r, r)", [&] { return m.RepSub("a-b", "x", "y"); },
         [&](const char* r) { return std::string(m.RepSub(r, r + 2, r)); }, "a-b"},
        // An item never holds ";": the rules give "" for a list of one item
        // without its ";", which a list read as empty would give too.
        {"GetPalata(GetPalata(...))", [&] { return m.GetPalata("A;B;C;", &kTwo); },
         [&](const char* r) { return std::string(m.GetPalata(r, &kOne)); }, ""},
        // GetHBS's result, a text, cannot be its argument, a number: its flag
        // is read again at the address an earlier call read it from.
        {"GetHBS(flag) twice", [&] { return m.GetHBS(&kOne); },
         [&](const char* r) { return std::string(m.GetHBS(&kOne)) + r; }, "++"},
        {"GetBrigada(r, r, ...)", [&] { return m.GetBrigada("Petrov", "Sidorov", "", "", &kThree); },
         [&](const char* r) { return std::string(m.GetBrigada(r, r, r + 4, "", &kFive)); }, "Pet,S,Pet,S,Sid"},
        {"GetAgeStr(GetAgeStr(...), ...)", [&] { return m.GetAgeStr("1960-05-17", "2001-05-17"); },
         [&](const char* r) { return std::string(m.GetAgeStr(r, "2001-05-17")); }, ""},
        {"GetAgeStr(x, x)", [&] { return "1960-05-17"; },
         [&](const char* r) { return std::string(m.GetAgeStr(r, r)); }, ""},
        {"GetAge(x, x)", [&] { return "1960-05-17 10:00"; },
         [&](const char* r) { return std::to_string(m.GetAge(r, r)); }, "0"},
        {"GetFio(GetFio(x))", [&] { return m.GetFio(cp1251("Иванов Иван Иванович").c_str()); },
         [&](const char* r) { return std::string(m.GetFio(r)); }, cp1251("Иванов И.")},
        {"GetFio(inside GetFio(x))", [&] { return m.GetFio("Ivanov Ivan Ivanovich"); },
         [&](const char* r) { return std::string(m.GetFio(r + 3)); }, "nov I."},
        {"GetAlias(GetAlias(...), ...)", [&] { return m.GetAlias("name", "alias"); },
         [&](const char* r) { return std::string(m.GetAlias(r, "")) + "|" + m.GetAlias("", r); }, "alias|alias"},
        {"GetAlias(x, x)", [&] { return "same"; },
         [&](const char* r) { return std::string(m.GetAlias(r, r)); }, "same"},
    };
}

TEST(Arguments, AnEarlierResultPassedBackInIsReadAsItsText) {
    for (const PassedBack& c : passedBackCases()) {
        const std::string copy = c.earlier();
        EXPECT_EQ(c.again(copy.c_str()), c.expected) << c.what << " on a copy";
        EXPECT_EQ(c.again(c.earlier()), c.expected) << c.what;
    }
}

// Every entry point is in the table.
TEST(Arguments, PassedBackCasesCoverEveryEntryPoint) {
    std::set<std::string> covered;
    for (const PassedBack& c : passedBackCases())
        for (const auto& name : kEntryPoints)
            if (c.what.starts_with(name + "(")) covered.insert(name);
    EXPECT_EQ(covered, kEntryPoints);
}

}  // namespace
}  // namespace sanvel::test
