#pragma once

#include <atomic>
#include <cstddef>

// Counts what the audio thread must never do: heap allocations (every malloc-family call and
// every operator new) and mutex or rwlock acquisitions, made by the arming thread while a Scope
// is alive. The test program replaces the allocation functions and wraps the pthread locks, so
// every such call made by the code under test passes through here.
namespace allocation
{
    std::size_t count();

    class Scope
    {
    public:
        Scope();
        ~Scope();

        // Allocations and lock acquisitions counted since this scope was armed.
        std::size_t allocations() const;
        std::size_t locks() const;

    private:
        std::size_t start, startLocks;
    };
}
