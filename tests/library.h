// The built module, loaded with dlopen and its entry points found by name,
// as the server finds them.
#ifndef SANVEL_TESTS_LIBRARY_H
#define SANVEL_TESTS_LIBRARY_H

#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sanvel::test {

using TextFn1 = const char* (*)(const char*);
using TextFn2 = const char* (*)(const char*, const char*);
using TextFn3 = const char* (*)(const char*, const char*, const char*);
using ListFn = const char* (*)(const char*, const std::int16_t*);
using FlagFn = const char* (*)(const std::int16_t*);
using RosterFn = const char* (*)(const char*, const char*, const char*, const char*, const std::int16_t*);
using AgeFn = std::int32_t (*)(const char*, const char*);

class Library {
    // Opened first: the entry points below are found in it.
    void* handle_ = open();

public:
    static const Library& get() {
        static const Library library;
        return library;
    }

    void* handle() const { return handle_; }

    template <typename Fn>
    Fn entry(const char* name) const {
        void* address = dlsym(handle_, name);
        if (address == nullptr) throw std::runtime_error(std::string("no entry point ") + name);
        return reinterpret_cast<Fn>(address);
    }

    TextFn1 Lower = entry<TextFn1>("Lower");
    TextFn3 RepSub = entry<TextFn3>("RepSub");
    ListFn GetPalata = entry<ListFn>("GetPalata");
    FlagFn GetHBS = entry<FlagFn>("GetHBS");
    RosterFn GetBrigada = entry<RosterFn>("GetBrigada");
    TextFn2 GetAgeStr = entry<TextFn2>("GetAgeStr");
    AgeFn GetAge = entry<AgeFn>("GetAge");
    TextFn1 GetFio = entry<TextFn1>("GetFio");
    TextFn2 GetAlias = entry<TextFn2>("GetAlias");

private:
    Library() = default;
    static void* open() {
        void* handle = dlopen(SANVEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) throw std::runtime_error(dlerror());
        return handle;
    }
};

inline const Library& sanvel() { return Library::get(); }

}  // namespace sanvel::test

#endif
