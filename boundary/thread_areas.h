// The legacy edition's result areas: one block per calling thread, holding
// one area per function. A block is made at the thread's first call, from
// the heap, in a way whose failure the call sees: with the heap full, the
// call gives the empty text and the host goes on. (thread_local areas in a
// module loaded at run time are made by the C library at a thread's first
// use, and a failure there ends the process.) A block lives until its
// thread exits or the module is unloaded, whichever comes first.
#ifndef SANVEL_BOUNDARY_THREAD_AREAS_H
#define SANVEL_BOUNDARY_THREAD_AREAS_H

#include <cstddef>
#include <cstdint>

#include "boundary/result_area.h"

namespace sanvel {

template <std::size_t Capacity>
struct Area {
    char bytes[Capacity + 1];

    // One unsigned comparison and no branch: an address below the area
    // wraps round to an offset far past its end.
    bool holds(const char* text) const noexcept {
        return reinterpret_cast<std::uintptr_t>(text) - reinterpret_cast<std::uintptr_t>(bytes) < sizeof bytes;
    }
};

struct ThreadAreas {
    Area<kLowerCapacity> lower;
    Area<kRepSubCapacity> repSub;
    Area<kPalataCapacity> palata;
    Area<kBrigadaCapacity> brigada;
    Area<kAgeStrCapacity> ageStr;
    Area<kFioCapacity> fio;
};

// The calling thread's areas, all bytes zero when new; nullptr when they
// cannot be had.
ThreadAreas* threadAreas() noexcept;

#ifdef _WIN32
// Frees the calling thread's areas: DllMain calls it as the thread exits.
void threadAreasEnd() noexcept;
#endif

}  // namespace sanvel

#endif
