// A heap made full on purpose: the address space capped (RLIMIT_AS) just
// above what the process uses, then taken block by block, down to blocks
// of a few bytes, until the allocator has nothing left. For a child
// process only: the cap stays.
#ifndef SANVEL_TESTS_MEMORY_CAP_H
#define SANVEL_TESTS_MEMORY_CAP_H

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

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

}  // namespace sanvel::test

#endif
