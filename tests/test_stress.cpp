// Sixteen threads calling all nine functions at once, each with inputs of
// its own, every result checked against the one the same call gave before
// the threads started. SANVEL_STRESS_CALLS sets the calls per thread
// (100 000 by default; the ThreadSanitizer run takes fewer).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cp1251.h"
#include "library.h"

namespace sanvel::test {
namespace {

// One call with its inputs bound in, and the answer it must repeat; expected stays empty until
// callsOfThread fills it.
struct Call {
    std::function<std::string()> run;
    std::string expected;
};

// Builds eight rounds of nine calls, 72 in all. The thread number goes into the names and lists,
// so a text leaking over from another thread would show up as a wrong result.
std::vector<Call> callsOfThread(int thread) {
    const Library& lib = sanvel();
    std::vector<Call> calls;
    for (int k = 0; k < 8; ++k) {
        // Kept alive by the lambdas that capture them by value.
        const std::string n = std::to_string(thread) + "-" + std::to_string(k);
        const std::string name = cp1251("Фамилия") + n + cp1251(" Имя Отчество");
        const std::string list = "a;" + n + ";c;";
        const std::string birth = std::to_string(1900 + thread * 3 + k) + "-06-15";
        // Cycles through 1, 2, 3. The lambdas below capture item and flag by value, so the
        // addresses they pass point into the lambda's own copy, which lives as long as the Call.
        const auto item = static_cast<std::int16_t>(1 + k % 3);
        const auto flag = static_cast<std::int16_t>(k % 2);
        calls.push_back({[=, &lib] { return std::string(lib.Lower(name.c_str())); }, ""});
        calls.push_back({[=, &lib] { return std::string(lib.RepSub(name.c_str(), " ", "__")); }, ""});
        calls.push_back({[=, &lib] { return std::string(lib.GetPalata(list.c_str(), &item)); }, ""});
        calls.push_back({[=, &lib] { return std::string(lib.GetHBS(&flag)); }, ""});
        calls.push_back({[=, &lib] { return std::string(lib.GetBrigada(name.c_str(), n.c_str(), list.c_str(), "x", &item)); }, ""});
        // The day before the 15 June birthday; the next call uses the birthday itself, so the pair
        // straddles the change of age.
        calls.push_back({[=, &lib] { return std::string(lib.GetAgeStr(birth.c_str(), "2001-06-14")); }, ""});
        calls.push_back({[=, &lib] { return std::to_string(lib.GetAge(birth.c_str(), "2001-06-15")); }, ""});
        calls.push_back({[=, &lib] { return std::string(lib.GetFio(name.c_str())); }, ""});
        calls.push_back({[=, &lib] { return std::string(lib.GetAlias(name.c_str(), k % 2 ? n.c_str() : "")); }, ""});
    }
    // Runs on the main thread before any worker exists. The test therefore checks that answers
    // stay the same under load, not that they are right.
    for (Call& call : calls) call.expected = call.run();
    return calls;
}

TEST(Stress, SixteenThreadsCallEveryFunction) {
    constexpr int kThreads = 16;
    const char* setting = std::getenv("SANVEL_STRESS_CALLS");
    const long callsPerThread = setting != nullptr ? std::strtol(setting, nullptr, 10) : 100000;
    std::vector<std::vector<Call>> calls;
    // Filled completely before the first thread starts: the workers hold references into this
    // vector, and a later push_back could move its elements.
    for (int t = 0; t < kThreads; ++t) calls.push_back(callsOfThread(t));

    std::atomic<long> done{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it; the rest is shared by reference and
        // outlives the joins.
        threads.emplace_back([&, t] {
            const std::vector<Call>& mine = calls[t];
            for (long i = 0; i < callsPerThread; ++i) {
                // Wraps round the 72 calls: 100000 calls make 1388 full rounds and 64 calls more.
                const Call& call = mine[static_cast<std::size_t>(i) % mine.size()];
                if (call.run() != call.expected) ++wrong;
                ++done;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(done.load(), kThreads * callsPerThread);
}

}  // namespace
}  // namespace sanvel::test
