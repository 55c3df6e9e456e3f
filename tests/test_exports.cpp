// The module as a host sees it: its export table, its result areas across
// threads, and its arguments left untouched.
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace sanvel::test
