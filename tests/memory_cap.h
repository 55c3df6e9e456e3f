// A heap made full on purpose: the address space capped (RLIMIT_AS) just
// above what the process uses, then taken block by block, down to blocks
// of a few bytes, until the allocator has nothing left. For a child
// process only: the cap stays.
#ifndef SANVEL_TESTS_MEMORY_CAP_H
#define SANVEL_TESTS_MEMORY_CAP_H

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sanvel::test {

class HeapBallast {
public:
    // False when the cap could not be set.
    bool fill() {
        rlimit cap{};
        cap.rlim_cur = cap.rlim_max = addressSpace() + (4u << 20);
        if (setrlimit(RLIMIT_AS, &cap) != 0) return false;
        for (std::size_t size = 1u << 20; size >= 8; size /= 2)
            while (count_ < kMost)
                if (void* p = std::malloc(size)) blocks_[count_++] = p;
                else break;
        return count_ > 0 && count_ < kMost;
    }
    void release() {
        while (count_ > 0) std::free(blocks_[--count_]);
    }

private:
    static std::size_t addressSpace() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0) return std::strtoul(line.c_str() + 7, nullptr, 10) * 1024;
        return 0;
    }

    static constexpr std::size_t kMost = 1u << 20;
    void* blocks_[kMost];
    std::size_t count_ = 0;
};

// Runs `call(t)` for t = 0 .. threads - 1, each on a thread of its own
// started before the heap is filled and released once it is full, so that
// each thread makes its first call with nothing left; then frees the heap.
// 0 when every call answered 0, 20 + the first other answer, or -1 when
// the heap could not be filled.
template <typename Call>
int onFreshThreadsWithTheHeapFull(int threads, Call call) {
    std::mutex mutex;
    std::condition_variable go;
    bool released = false;
    std::vector<int> wrong(threads, 0);
    std::vector<std::thread> started;
    for (int t = 0; t < threads; ++t)
        started.emplace_back([&, t] {
            {
                std::unique_lock lock(mutex);
                go.wait(lock, [&] { return released; });
            }
            wrong[t] = call(t);
        });
    static HeapBallast ballast;  // its list of blocks is large for a stack
    const bool filled = ballast.fill();
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    go.notify_all();
    for (auto& thread : started) thread.join();
    ballast.release();
    if (!filled) return -1;
    for (int w : wrong)
        if (w != 0) return 20 + w;
    return 0;
}

// Runs `child` in a child process (the address space cap stays with it)
// and expects it to exit with 0; `legend` says what its other exit
// statuses mean.
template <typename Child>
void expectChildSucceeds(Child child, const char* legend) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(child());
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << legend;
}

}  // namespace sanvel::test

#endif
