// Linked into the portable Linux module only, which carries its own C++ runtime. That runtime's
// std::random_device code calls arc4random, which the C library has only since glibc 2.36; this
// definition takes its place inside the module, from getrandom (glibc 2.25), so the module loads
// with the C libraries of older distributions. The module's version script keeps it local.
//
// A host that sandboxes its plug-ins may forbid getrandom (a seccomp filter answers ENOSYS or
// EPERM); the kernel's /dev/urandom then serves. With neither there is no entropy to give, and a
// predictable "random" number is worse than none: the process stops.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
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

    std::abort();
}
