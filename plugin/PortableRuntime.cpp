// Linked into the portable Linux module only, which carries its own C++ runtime. That runtime's
// std::random_device code calls arc4random, which the C library has only since glibc 2.36; this
// definition takes its place inside the module, from getrandom (glibc 2.25), so the module loads
// with the C libraries of older distributions. The module's version script keeps it local.
//
// A host that sandboxes its plug-ins may forbid getrandom (a seccomp filter answers ENOSYS or
// EPERM); the kernel's /dev/urandom then serves. With neither, the number is mixed from what the
// process can still read: several clocks, its id, an address on the stack and a count of the
// calls. That is guessable, but the numbers only salt the hash tables of the state reader
// (plugin/StateReader.h), where a guessed salt costs a crafted project some speed; stopping would
// take the host, and the user's unsaved work, down with the plug-in.

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace
{
    bool readUrandom (void* buffer, size_t size) noexcept
    {
        int fd;
        do
            fd = ::open ("/dev/urandom", O_RDONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);

        if (fd < 0)
            return false;

        auto* bytes = static_cast<unsigned char*> (buffer);
        size_t done = 0;
        while (done < size)
        {
            const auto got = ::read (fd, bytes + done, size - done);
            if (got > 0)
                done += static_cast<size_t> (got);
            else if (got == 0 || errno != EINTR)
                break;
        }
        ::close (fd);
        return done == size;
    }

    // A bijective mixer of 64 bits: every input bit reaches every output bit.
    constexpr std::uint64_t mix (std::uint64_t x) noexcept
    {
        x += 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    }

    // The last resort: no system call here can be forbidden in a way that stops the process, and a
    // count of the calls keeps consecutive numbers apart even when every clock reads the same.
    std::uint32_t weakSalt() noexcept
    {
        static std::atomic<std::uint64_t> calls { 0 };
        auto state = mix (calls.fetch_add (1, std::memory_order_relaxed));

        constexpr clockid_t clocks[] = { CLOCK_REALTIME, CLOCK_MONOTONIC, CLOCK_BOOTTIME, CLOCK_PROCESS_CPUTIME_ID,
                                         CLOCK_THREAD_CPUTIME_ID };
        for (const auto clock : clocks)
        {
            timespec now {};
            if (::clock_gettime (clock, &now) == 0)
                state = mix (state ^ (static_cast<std::uint64_t> (now.tv_sec) * 1000000000ull + static_cast<std::uint64_t> (now.tv_nsec)));
        }

        const int onTheStack = 0;
        state = mix (state ^ static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (&onTheStack)));
        state = mix (state ^ static_cast<std::uint64_t> (::getpid()));
        return static_cast<std::uint32_t> (state ^ (state >> 32));
    }
} // namespace

extern "C" std::uint32_t arc4random() noexcept
{
    std::uint32_t value = 0;
    for (;;)
    {
        const auto got = getrandom (&value, sizeof (value), 0);
        if (got == static_cast<ssize_t> (sizeof (value)))
            return value;
        if (got < 0 && errno != EINTR)
            break;
    }

    if (readUrandom (&value, sizeof (value)))
        return value;

    return weakSalt();
}
