/*
 * Reads the first 4096 bytes of a module file to tell an ELF file from a PE one and to find the
 * machine it was built for. workerCommand compares this with ownKind, which fills the same
 * structure from the compiler's macros, and uses machineName to choose a Windows worker. Failure
 * is reported through the error field, not by an exception.
 */
#include "module_file.h"

#include <fstream>
#include <vector>

namespace sanvel::compare {

namespace {

constexpr std::uint16_t kElfX86 = 3;
constexpr std::uint16_t kElfX64 = 62;
constexpr std::uint16_t kElfArm64 = 183;
constexpr std::uint16_t kPeArm64 = 0xAA64;

// Goes from the highest byte down, so 4C 01 gives 0x14C. It checks no range: the caller must make
// sure that all the bytes lie within b.
std::uint32_t little(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | b[at + i];
    return value;
}

}  // namespace

ModuleFile inspectModule(const std::string& path) {
    ModuleFile module;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        module.error = "cannot open " + path;
        return module;
    }
    std::vector<unsigned char> head(4096);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // Cut to what was really read, so the size checks below measure the file and not the buffer.
    head.resize(static_cast<std::size_t>(file.gcount()));
    // Twenty bytes reach just past the machine field, which occupies bytes 18 and 19.
    if (head.size() >= 20 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
        module.format = ModuleFormat::Elf;
        // e_machine, in the byte order EI_DATA names (2: big-endian).
        module.machine = static_cast<std::uint16_t>(head[5] == 2 ? (head[18] << 8) | head[19] : little(head, 18, 2));
        return module;
    }
    if (head.size() >= 64 && head[0] == 'M' && head[1] == 'Z') {
        // In a file that starts with MZ, the four bytes at 0x3C hold the position of the PE
        // header.
        const std::uint32_t pe = little(head, 0x3C, 4);
        if (pe + 6 <= head.size() && head[pe] == 'P' && head[pe + 1] == 'E' && head[pe + 2] == 0 && head[pe + 3] == 0) {
            module.format = ModuleFormat::Pe;
            module.machine = static_cast<std::uint16_t>(little(head, pe + 4, 2));
            return module;
        }
    }
    module.error = path + " is not a module: neither a Linux shared object (ELF) nor a Windows DLL (PE)";
    return module;
}

// The same processor is "x64" for a DLL but "x86-64" for an ELF file; windowsWorker builds file
// and option names from the DLL form, so those strings must stay as they are.
std::string machineName(const ModuleFile& module) {
    if (module.format == ModuleFormat::Pe) {
        switch (module.machine) {
            case kPeX86: return "x86";
            case kPeX64: return "x64";
            case kPeArm64: return "ARM64";
        }
    } else {
        switch (module.machine) {
            case kElfX86: return "x86";
            case kElfX64: return "x86-64";
            case kElfArm64: return "ARM64";
        }
    }
    return "machine " + std::to_string(module.machine);
}

ModuleFile ownKind() {
    ModuleFile own;
#if defined(_WIN32)
    own.format = ModuleFormat::Pe;
#if defined(_WIN64)
    own.machine = kPeX64;
#else
    own.machine = kPeX86;
#endif
#else
    // On a processor not listed below, machine stays 0.
    own.format = ModuleFormat::Elf;
#if defined(__x86_64__)
    own.machine = kElfX64;
#elif defined(__aarch64__)
    own.machine = kElfArm64;
#elif defined(__i386__)
    own.machine = kElfX86;
#endif
#endif
    return own;
}

}  // namespace sanvel::compare
