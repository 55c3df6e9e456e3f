// What a module file is built for, read from its header: an ELF shared
// object (Linux) or a PE DLL (Windows) and the machine it runs on, so that
// sanvel-compare starts a worker of the same kind for it.
#ifndef SANVEL_TOOLS_COMPARE_MODULE_FILE_H
#define SANVEL_TOOLS_COMPARE_MODULE_FILE_H

#include <cstdint>
#include <string>

namespace sanvel::compare {

enum class ModuleFormat { Elf, Pe };

struct ModuleFile {
    ModuleFormat format = ModuleFormat::Elf;
    std::uint16_t machine = 0;  // ELF e_machine, or the PE header's Machine field
    std::string error;          // not empty: unreadable, or no module
};

ModuleFile inspectModule(const std::string& path);

// "x86", "x64", "ARM64" and the like, for messages and worker names.
std::string machineName(const ModuleFile& module);

// What this program itself is built as.
ModuleFile ownKind();

inline constexpr std::uint16_t kPeX86 = 0x14C;
inline constexpr std::uint16_t kPeX64 = 0x8664;

}  // namespace sanvel::compare

#endif
