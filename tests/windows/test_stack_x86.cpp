// The x86 SANVEL.dll called as a 32-bit Windows server built by another
// compiler may call it: with the stack aligned to 4 bytes only. Every entry
// point is called with the stack pointer 0, 4, 8 and 12 bytes past a
// 16-byte boundary, with texts long enough to reach the 16-byte vector
// code, and every result is checked. A fault ends the program, naming the
// call. Prints "N passed, M failed"; the exit code is the number failed.
//   test_stack_x86.exe [path\to\SANVEL.dll]
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cycle_calls.h"

// Calls fn with count 32-bit arguments (cdecl), the stack pointer at the
// call `misalignment` bytes past a 16-byte boundary; fn's 32-bit result.
extern "C" std::uint32_t callMisaligned(const void* fn, std::uint32_t misalignment, const std::uint32_t* arguments,
                                        std::uint32_t count);
asm(R"(
    .text
    .globl _callMisaligned
_callMisaligned:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl 8(%ebp), %eax
    movl 16(%ebp), %esi
    movl 20(%ebp), %ecx
    andl $-16, %esp
    subl $64, %esp
    addl 12(%ebp), %esp
    xorl %ebx, %ebx
1:  cmpl %ecx, %ebx
    jae 2f
    movl (%esi,%ebx,4), %edi
    movl %edi, (%esp,%ebx,4)
    incl %ebx
    jmp 1b
2:  call *%eax
    leal -12(%ebp), %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
)");

namespace {

std::string currentCall = "(none)";

LONG WINAPI reportFault(EXCEPTION_POINTERS* exception) {
    std::printf("FAILED: fault 0x%08lx in %s\n", static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode),
                currentCall.c_str());
    std::printf("stack test FAILED\n");
    std::fflush(stdout);
    ExitProcess(100);
    return EXCEPTION_EXECUTE_HANDLER;
}

std::uint32_t word(const void* address) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address)); }

struct Call {
    const char* name;
    std::vector<std::uint32_t> arguments;
    std::string text;         // the expected text result
    std::uint32_t value = 0;  // or, when textResult is false, the expected value
    bool textResult = true;
};

}  // namespace

int main(int argc, char** argv) {
    SetUnhandledExceptionFilter(reportFault);
    const char* path = argc > 1 ? argv[1] : "SANVEL.dll";
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) {
        std::printf("FAILED: LoadLibrary %s\n0 passed, 1 failed\n", path);
        return 1;
    }
    const sanvel::test::CycleCase c(3);
    const std::int16_t one = 1, four = 4, thirtySeven = 37;
    const Call calls[] = {
        {"Lower", {word(c.upper.c_str())}, c.lower},
        {"RepSub", {word(c.text.c_str()), word("world"), word("There")}, c.replaced},
        {"GetPalata", {word(c.list.c_str()), word(&thirtySeven)}, c.item},
        {"GetHBS", {word(&one)}, "+"},
        {"GetBrigada",
         {word(c.member.c_str()), word("Sidorov"), word("Kuznetsov"), word("Smirnov"), word(&four)},
         c.line},
        {"GetAgeStr", {word(c.birth.c_str()), word("2001-05-17")}, std::to_string(c.years)},
        {"GetAge", {word(c.birth.c_str()), word("2001-05-17")}, "", static_cast<std::uint32_t>(c.years), false},
        {"GetFio", {word(c.fullName.c_str())}, c.shortName},
        {"GetAlias", {word(c.fullName.c_str()), word(c.member.c_str())}, "", word(c.member.c_str()), false},
    };
    int passed = 0, failed = 0;
    for (std::uint32_t misalignment : {0u, 4u, 8u, 12u}) {
        for (const Call& call : calls) {
            const void* fn = reinterpret_cast<const void*>(GetProcAddress(module, call.name));
            currentCall = std::string(call.name) + ", stack " + std::to_string(misalignment) + " bytes off";
            if (fn == nullptr) {
                std::printf("FAILED: no entry point %s\n", call.name);
                ++failed;
                continue;
            }
            const std::uint32_t result =
                callMisaligned(fn, misalignment, call.arguments.data(), static_cast<std::uint32_t>(call.arguments.size()));
            const bool ok = call.textResult ? result != 0 && call.text == reinterpret_cast<const char*>(result)
                                            : result == call.value;
            if (ok) {
                ++passed;
            } else {
                ++failed;
                std::printf("FAILED: %s: wrong result\n", currentCall.c_str());
            }
        }
    }
    FreeLibrary(module);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed;
}
