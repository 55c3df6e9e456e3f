// Linux modules only: what keeps SANVEL.so and libsanvel_udr.so loadable
// wherever the official Firebird runs, whose libraries need nothing newer
// than GLIBC_2.17 and no shared libstdc++. The modules link libstdc++ in
// (CMakeLists.txt), and the few references that would ask a newer glibc are
// pointed here by the linker's --wrap:
// - memcpy: x86-64's memcpy@GLIBC_2.14 becomes the first one, 2.2.5. That
//   one is a memmove, which is a correct memcpy (aarch64 has only 2.17).
// - __libc_single_threaded (GLIBC_2.32): libstdc++ reads it to skip atomic
//   reference counts while a process has one thread. Here it always says
//   "not single-threaded": the counts stay atomic, as in any server.
// Also: libstdc++'s emergency exception pool, allocated when a module is
// loaded, is given back when the server unloads the module (it does after
// the last detach), or every load would keep 70 KB.
#include <cstddef>

extern "C" {

#if defined(__x86_64__)
__asm__(".symver sanvel_memcpy_2_2_5, memcpy@GLIBC_2.2.5");
void* sanvel_memcpy_2_2_5(void* to, const void* from, std::size_t count);

[[gnu::visibility("hidden")]] void* __wrap_memcpy(void* to, const void* from, std::size_t count) {
    return sanvel_memcpy_2_2_5(to, from, count);
}
#endif

[[gnu::visibility("hidden")]] char __wrap___libc_single_threaded = 0;

}  // extern "C"

namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {
[[gnu::destructor]] void giveBackExceptionPool() { __gnu_cxx::__freeres(); }
}  // namespace
