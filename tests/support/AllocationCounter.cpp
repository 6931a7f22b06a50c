#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // Armed per thread: only the thread that runs the code under test is watched.
    thread_local int armed = 0;
    std::atomic<std::size_t> counted { 0 };

    void* allocate (std::size_t size)
    {
        if (armed > 0)
            counted.fetch_add (1, std::memory_order_relaxed);

        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (armed > 0)
            counted.fetch_add (1, std::memory_order_relaxed);

        const auto a = static_cast<std::size_t> (alignment);
        if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace allocation
{
    std::size_t count() { return counted.load(); }

    Scope::Scope() : start (counted.load()) { ++armed; }
    Scope::~Scope() { --armed; }
    std::size_t Scope::allocations() const { return counted.load() - start; }
}
