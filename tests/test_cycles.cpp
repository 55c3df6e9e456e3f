// The module loaded, called and unloaded again and again, as the server does
// when the last user of a database detaches and the next one attaches: each
// cycle dlopen, eight new threads call all nine functions and check every
// result, dlclose while those threads are still alive, then they exit. The
// main thread, which outlives every unload, calls too. A program of its own:
// nothing else may hold the module open.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cycle_calls.h"
#include "process_memory.h"

namespace sanvel::test {
namespace {

constexpr int kThreads = 8;
constexpr int kWarmUp = 50;
#ifdef SANVEL_SANITIZED
constexpr int kCycles = 500;  // the sanitizers' own memory grows: no bound
#else
constexpr int kCycles = 5000;
#endif
constexpr long kMemoryBound = 1024 * 1024;

Mappings moduleMappings() { return mappings(SANVEL_MODULE_PATH); }

// Threads wait here after their calls until the module is unloaded.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

struct CycleResult {
    bool loaded = false;
    int wrong = 0;
    long mappedAfterUnload = 0;
};

CycleResult cycle(const std::vector<CycleCase>& cases) {
    CycleResult result;
    void* module = dlopen(SANVEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    EntryPoints entries;
    result.loaded = module != nullptr && entries.resolve([&](const char* name) { return dlsym(module, name); });
    if (!result.loaded) return result;

    std::vector<int> wrong(kThreads, 0);
    int called = 0;
    std::mutex mutex;
    std::condition_variable allCalled;
    Gate unloaded;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            wrong[t] = cases[t].run(entries);
            {
                std::lock_guard lock(mutex);
                ++called;
            }
            allCalled.notify_one();
            unloaded.wait();
        });
    }
    result.wrong = cases[kThreads].run(entries);
    {
        std::unique_lock lock(mutex);
        allCalled.wait(lock, [&] { return called == kThreads; });
    }
    dlclose(module);
    result.mappedAfterUnload = moduleMappings().ofFile;
    unloaded.open();
    for (auto& thread : threads) thread.join();
    for (int w : wrong) result.wrong += w;
    return result;
}

TEST(Cycles, LoadCallUnloadWithThreadsThatOutliveEachUnload) {
    std::vector<CycleCase> cases;
    for (int t = 0; t <= kThreads; ++t) cases.emplace_back(t);
    ASSERT_EQ(moduleMappings().ofFile, 0) << "the module is already loaded";

    long baseResident = 0, baseLines = 0, wrong = 0, stillMapped = 0;
    for (int i = 1; i <= kCycles; ++i) {
        const CycleResult result = cycle(cases);
        ASSERT_TRUE(result.loaded) << "cycle " << i << ": " << dlerror();
        wrong += result.wrong;
        if (result.mappedAfterUnload != 0) ++stillMapped;
        if (i == kWarmUp) {
            baseResident = residentBytes();
            baseLines = moduleMappings().lines;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(stillMapped, 0) << "cycles after which dlclose left the module mapped";
#ifndef SANVEL_SANITIZED
    const long growth = residentBytes() - baseResident;
    EXPECT_LT(growth, kMemoryBound) << "resident bytes grew after cycle " << kWarmUp;
    EXPECT_LE(moduleMappings().lines, baseLines + 4) << "mappings grew after cycle " << kWarmUp;
    std::printf("%d cycles: resident %+ld KB, mappings %ld -> %ld after cycle %d\n", kCycles, growth / 1024, baseLines,
                moduleMappings().lines, kWarmUp);
#endif
}

}  // namespace
}  // namespace sanvel::test
