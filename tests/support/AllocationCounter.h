#pragma once

#include <atomic>
#include <cstddef>

// Counts heap allocations made by the arming thread while a Scope is alive. The test program replaces the global
// operator new/delete, so every allocation the code under test makes passes through here.
namespace allocation
{
    std::size_t count();

    class Scope
    {
    public:
        Scope();
        ~Scope();

        // Allocations counted since this scope was armed.
        std::size_t allocations() const;

    private:
        std::size_t start;
    };
}
