// Linked into the portable Linux module only, which carries its own C++ runtime. That runtime's
// std::random_device code calls arc4random, which the C library has only since glibc 2.36; this
// definition takes its place inside the module, from getrandom (glibc 2.25), so the module loads
// with the C libraries of older distributions. The module's version script keeps it local.

#include <cerrno>
#include <cstdint>
#include <sys/random.h>

extern "C" std::uint32_t arc4random() noexcept
{
    std::uint32_t value = 0;
    for (;;)
    {
        const auto got = getrandom (&value, sizeof (value), 0);
        if (got == static_cast<ssize_t> (sizeof (value)))
            return value;
        if (got < 0 && errno != EINTR)
            return static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (&value)); // no entropy source at all
    }
}
