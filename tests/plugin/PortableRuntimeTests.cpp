// The portable module's own arc4random, in a process whose getrandom a seccomp filter forbids, as
// a sandboxing host's filter does: it must still give unpredictable numbers from /dev/urandom, and
// when that is closed to it too, keep the host's process alive and still give numbers that differ
// from call to call.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" std::uint32_t arc4random() noexcept;

namespace
{
#if defined(__x86_64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    constexpr std::uint32_t kArch = 0;
#endif

    // Makes getrandom fail with the given errno in this process and, with closeFiles, every open too.
    // Exits the process (code 3) when the kernel refuses the filter.
    void forbid (int getrandomError, bool closeFiles)
    {
        const auto retErrno = [] (int e) { return static_cast<std::uint32_t> (SECCOMP_RET_ERRNO | (e & SECCOMP_RET_DATA)); };
        std::array<sock_filter, 9> program { {
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
            BPF_STMT (BPF_RET | BPF_K, retErrno (getrandomError)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 1),
            BPF_STMT (BPF_RET | BPF_K, closeFiles ? retErrno (EACCES) : SECCOMP_RET_ALLOW),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        } };
        sock_fprog fprog { static_cast<unsigned short> (program.size()), program.data() };
        if (prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) != 0)
            std::_Exit (3);

        // The filter holds: a direct call fails as the sandbox makes it fail.
        std::uint32_t probe;
        if (getrandom (&probe, sizeof (probe), 0) != -1 || errno != getrandomError)
            std::_Exit (4);
    }

    // Four numbers, all different (a constant or an address would repeat): exit 0, else 5.
    [[noreturn]] void drawFour()
    {
        std::array<std::uint32_t, 4> values {};
        for (auto& v : values)
            v = arc4random();
        for (size_t i = 0; i < values.size(); ++i)
            for (size_t j = i + 1; j < values.size(); ++j)
                if (values[i] == values[j])
                    std::_Exit (5);
        std::_Exit (0);
    }
} // namespace

TEST (PortableRuntime, RandomNumbersWithoutGetrandomComeFromUrandomOrAWeakerSalt)
{
    if (kArch == 0)
        GTEST_SKIP() << "no seccomp architecture constant for this machine";

    for (const int error : { ENOSYS, EPERM })
    {
        SCOPED_TRACE (error == ENOSYS ? "getrandom: ENOSYS" : "getrandom: EPERM");
        EXPECT_EXIT ((forbid (error, false), drawFour()), testing::ExitedWithCode (0), "");
        EXPECT_EXIT ((forbid (error, true), drawFour()), testing::ExitedWithCode (0), "");
    }
}

TEST (PortableRuntime, RandomNumbersFromGetrandom) { EXPECT_EXIT (drawFour(), testing::ExitedWithCode (0), ""); }
