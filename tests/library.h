// The built module, loaded with dlopen and its entry points found by name,
// as the server finds them.
#ifndef SANVEL_TESTS_LIBRARY_H
#define SANVEL_TESTS_LIBRARY_H

#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "boundary/exports.h"
#include "corpus_recorder.h"

namespace sanvel::test {

// Pointers of exactly the exported functions' types.
template <auto& Function>
using EntryPoint = decltype(&Function);

// Loads the module and holds a typed pointer for each entry point, which tests reach through
// sanvel(). Construction follows declaration order: handle_ opens the module, the pointer members
// look up their names in it, and the constructor body then either leaves them alone or swaps them
// for the corpus functions. A module that does not load, or a name that is not found, throws out
// of get(). The class never closes the handle.
class Library {
    // Opened first: the entry points below are found in it.
    void* handle_ = open();

public:
    // If construction throws, the static stays unconstructed and the next call tries again.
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

    EntryPoint<::Lower> Lower = entry<EntryPoint<::Lower>>("Lower");
    EntryPoint<::RepSub> RepSub = entry<EntryPoint<::RepSub>>("RepSub");
    EntryPoint<::GetPalata> GetPalata = entry<EntryPoint<::GetPalata>>("GetPalata");
    EntryPoint<::GetHBS> GetHBS = entry<EntryPoint<::GetHBS>>("GetHBS");
    EntryPoint<::GetBrigada> GetBrigada = entry<EntryPoint<::GetBrigada>>("GetBrigada");
    EntryPoint<::GetAgeStr> GetAgeStr = entry<EntryPoint<::GetAgeStr>>("GetAgeStr");
    EntryPoint<::GetAge> GetAge = entry<EntryPoint<::GetAge>>("GetAge");
    EntryPoint<::GetFio> GetFio = entry<EntryPoint<::GetFio>>("GetFio");
    EntryPoint<::GetAlias> GetAlias = entry<EntryPoint<::GetAlias>>("GetAlias");

private:
    Library() {
        // With no corpus folder, calls go straight to the module.
        if (corpus::folder() == nullptr) return;
        // Saved before the members change: after the assignments below they no longer hold the
        // module's addresses.
        corpus::real = {Lower, RepSub, GetPalata, GetHBS, GetBrigada, GetAgeStr, GetAge, GetFio, GetAlias};
        Lower = corpus::Lower;
        RepSub = corpus::RepSub;
        GetPalata = corpus::GetPalata;
        GetHBS = corpus::GetHBS;
        GetBrigada = corpus::GetBrigada;
        GetAgeStr = corpus::GetAgeStr;
        GetAge = corpus::GetAge;
        GetFio = corpus::GetFio;
        GetAlias = corpus::GetAlias;
    }
    static void* open() {
        // RTLD_NOW makes an unresolved function fail here, not at its first call.
        void* handle = dlopen(SANVEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) throw std::runtime_error(dlerror());
        return handle;
    }
};

inline const Library& sanvel() { return Library::get(); }

}  // namespace sanvel::test

#endif
