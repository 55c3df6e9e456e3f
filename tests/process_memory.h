// What the cycle tests watch of their own process on Linux: its resident
// memory and its mappings, and how many of those map a given file.
#ifndef SANVEL_TESTS_PROCESS_MEMORY_H
#define SANVEL_TESTS_PROCESS_MEMORY_H

#include <unistd.h>

#include <fstream>
#include <string>

namespace sanvel::test {

struct Mappings {
    long lines = 0;
    long ofFile = 0;  // the lines whose path ends with the given suffix
};

inline Mappings mappings(const std::string& pathSuffix) {
    std::ifstream maps("/proc/self/maps");
    Mappings m;
    for (std::string line; std::getline(maps, line);) {
        ++m.lines;
        if (line.size() >= pathSuffix.size() &&
            line.compare(line.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0)
            ++m.ofFile;
    }
    return m;
}

inline long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace sanvel::test

#endif
