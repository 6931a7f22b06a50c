/*
 * Stands in for the C allocation functions, operator new and delete, and four pthread lock calls
 * in the whole program, and counts those made by a thread that has a Scope alive. An operator new
 * goes through allocate or allocateAligned to the malloc or aligned_alloc defined here, which
 * counts it once and forwards it to glibc. Lock calls are counted and passed to the real function
 * found by next. The totals only grow, and a Scope reports the difference from the values it read
 * at its start.
 */
#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <new>

// glibc's own allocator, which the replacements below forward to.
extern "C"
{
    // Called directly because looking the allocator up with dlsym could itself allocate and come
    // back into the replacements.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    // Armed per thread: only the thread that runs the code under test is watched. Constant
    // initialisation, so reading it never allocates or locks.
    thread_local int armed = 0;
    // Shared by all threads, so scopes alive on two threads at once see each other's counts.
    std::atomic<std::size_t> counted { 0 }, lockCount { 0 };

    // Relaxed order is enough, as no other data is published through the counter.
    void noteAllocation()
    {
        if (armed > 0)
            counted.fetch_add (1, std::memory_order_relaxed);
    }

    void noteLock()
    {
        if (armed > 0)
            lockCount.fetch_add (1, std::memory_order_relaxed);
    }

    // The real lock functions, looked up on first use. A plain atomic rather than a function-local
    // static: the static's initialisation guard could itself take a lock and recurse.
    template <typename Function>
    Function next (std::atomic<Function>& slot, const char* name)
    {
        auto f = slot.load (std::memory_order_acquire);
        if (f == nullptr)
        {
            // RTLD_NEXT skips the wrapper in this program; finding that one again would recurse
            // without end. Two threads may both get here, but they store the same pointer.
            f = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
            slot.store (f, std::memory_order_release);
        }
        return f;
    }

    using MutexFunction = int (*) (pthread_mutex_t*);
    using RwlockFunction = int (*) (pthread_rwlock_t*);
    // Constant initialisation again: a lock taken by another file's static constructor finds a
    // null slot and looks the function up.
    std::atomic<MutexFunction> realMutexLock { nullptr }, realMutexTrylock { nullptr };
    std::atomic<RwlockFunction> realRdlock { nullptr }, realWrlock { nullptr };
}

extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }
    void* calloc (std::size_t n, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }
    // Counts one per call, even when the block is resized in place.
    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }
    // Not counted. The blocks from every replacement here come from glibc's heap, so this one call
    // releases them all.
    void free (void* p) { __libc_free (p); }
    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    // Reports failure by its return value and then leaves *out untouched.
    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        if (auto* p = __libc_memalign (alignment, size))
        {
            *out = p;
            return 0;
        }
        return ENOMEM;
    }

    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        const auto real = next (realMutexLock, "pthread_mutex_lock");
        noteLock();
        return real (m);
    }

    // An attempt counts even when the mutex is busy and nothing is acquired.
    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        const auto real = next (realMutexTrylock, "pthread_mutex_trylock");
        noteLock();
        return real (m);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        const auto real = next (realRdlock, "pthread_rwlock_rdlock");
        noteLock();
        return real (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        const auto real = next (realWrlock, "pthread_rwlock_wrlock");
        noteLock();
        return real (l);
    }
}

namespace
{
    // operator new must return a non-null pointer for size 0 while malloc may return null, so one
    // byte is requested instead.
    void* allocate (std::size_t size)
    {
        if (auto* p = malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        const auto a = static_cast<std::size_t> (alignment);
        // aligned_alloc expects a multiple of the alignment, so the size is rounded up: 20 bytes
        // at 16 become (20 + 15) / 16 * 16 = 32.
        if (auto* p = aligned_alloc (a, (size + a - 1) / a * a))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }

namespace allocation
{
    std::size_t count() { return counted.load(); }

    // armed is a depth, so scopes can nest, and an inner scope's allocations count for the outer
    // one too. It belongs to the thread, so a Scope must be destroyed on the thread that made it.
    Scope::Scope() : start (counted.load()), startLocks (lockCount.load()) { ++armed; }
    Scope::~Scope() { --armed; }
    std::size_t Scope::allocations() const { return counted.load() - start; }
    std::size_t Scope::locks() const { return lockCount.load() - startLocks; }
}
