#include "boundary/thread_areas.h"

#include <cstdlib>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <pthread.h>
#endif

// The thread library's functions as glibc 2.17 has them (see
// boundary/glibc_floor.cpp): glibc 2.34 moved them into the C library
// under the version GLIBC_2.34 and keeps the old versions beside them.
// Older glibc has them in libpthread, which the module names for that.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
#if defined(__x86_64__)
#define SANVEL_OLD_PTHREAD "GLIBC_2.2.5"
#elif defined(__aarch64__)
#define SANVEL_OLD_PTHREAD "GLIBC_2.17"
#endif
#ifdef SANVEL_OLD_PTHREAD
__asm__(".symver pthread_key_create, pthread_key_create@" SANVEL_OLD_PTHREAD);
__asm__(".symver pthread_key_delete, pthread_key_delete@" SANVEL_OLD_PTHREAD);
__asm__(".symver pthread_getspecific, pthread_getspecific@" SANVEL_OLD_PTHREAD);
__asm__(".symver pthread_setspecific, pthread_setspecific@" SANVEL_OLD_PTHREAD);
#endif
#endif

namespace sanvel {

#ifdef _WIN32

// A thread-local slot taken when the DLL is loaded (the DLL keeps itself
// loaded, see pin_module.cpp); each thread's block is freed when the thread
// exits (threadAreasEnd, from DllMain).
namespace {
const DWORD slot = TlsAlloc();
}

ThreadAreas* threadAreas() noexcept {
    if (slot == TLS_OUT_OF_INDEXES) return nullptr;
    if (auto* areas = static_cast<ThreadAreas*>(TlsGetValue(slot))) return areas;
    auto* areas = static_cast<ThreadAreas*>(std::calloc(1, sizeof(ThreadAreas)));
    if (areas != nullptr && !TlsSetValue(slot, areas)) {
        std::free(areas);
        return nullptr;
    }
    return areas;
}

void threadAreasEnd() noexcept {
    if (slot != TLS_OUT_OF_INDEXES) std::free(TlsGetValue(slot));
}

#else

// A key of the thread library, taken when the module is loaded and given
// back when it is unloaded. Every block is also on a list, so that the
// blocks of the threads still alive at an unload are freed then: after it
// the key's destructor, which is code of the module, is never run.
namespace {

struct Block {
    ThreadAreas areas;
    Block* previous;
    Block* next;
};

class Blocks {
public:
    Blocks() noexcept { made_ = pthread_key_create(&key_, &Blocks::threadEnded) == 0; }
    ~Blocks() {
        if (!made_) return;
        pthread_key_delete(key_);
        for (Block* b = first_; b != nullptr;) {
            Block* next = b->next;
            std::free(b);
            b = next;
        }
    }

    ThreadAreas* mine() noexcept {
        if (!made_) return nullptr;
        if (auto* b = static_cast<Block*>(pthread_getspecific(key_))) return &b->areas;
        auto* b = static_cast<Block*>(std::calloc(1, sizeof(Block)));
        if (b == nullptr) return nullptr;
        if (pthread_setspecific(key_, b) != 0) {
            std::free(b);
            return nullptr;
        }
        pthread_mutex_lock(&mutex_);
        b->next = first_;
        if (first_ != nullptr) first_->previous = b;
        first_ = b;
        pthread_mutex_unlock(&mutex_);
        return &b->areas;
    }

private:
    static void threadEnded(void* block) noexcept;

    bool made_ = false;
    pthread_key_t key_{};
    pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
    Block* first_ = nullptr;
};

Blocks blocks;

void Blocks::threadEnded(void* block) noexcept {
    auto* b = static_cast<Block*>(block);
    pthread_mutex_lock(&blocks.mutex_);
    if (b->previous != nullptr) b->previous->next = b->next;
    else blocks.first_ = b->next;
    if (b->next != nullptr) b->next->previous = b->previous;
    pthread_mutex_unlock(&blocks.mutex_);
    std::free(b);
}

}  // namespace

ThreadAreas* threadAreas() noexcept { return blocks.mine(); }

#endif

}  // namespace sanvel
