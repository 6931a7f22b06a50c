// The framework's own Linux message thread, the one that serves a plug-in while no host run loop
// drives it, in a process that cannot make the eventfd that wakes the thread (a host out of
// descriptors; here a seccomp filter answers EMFILE, as the kernel does then). Posted messages and
// a descriptor registered while the thread sleeps must still be served, and stopping the thread, as
// the host's last instance going does, must return instead of waiting for a wake-up that can never
// come. Exits 0 when all of that holds, 1 when something fails or hangs, 77 when the kernel refuses
// the filter.

// The message thread opens the X connection, so it needs the window system's declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/detail/juce_LinuxMessageThread.h>

#include "support/Watchdog.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
#if defined(__x86_64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
    constexpr long kOldEventfd = SYS_eventfd;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
    constexpr long kOldEventfd = -1; // aarch64 has eventfd2 only
#else
    constexpr std::uint32_t kArch = 0;
    constexpr long kOldEventfd = -1;
#endif

    // Makes every eventfd in this process fail with EMFILE. False when the kernel refuses the filter.
    bool forbidEventfd()
    {
        if (kArch == 0)
            return false;

        const auto emfile = static_cast<std::uint32_t> (SECCOMP_RET_ERRNO | (EMFILE & SECCOMP_RET_DATA));
        std::array<sock_filter, 8> program { {
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t> (SYS_eventfd2), 1, 0),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t> (kOldEventfd), 0, 1),
            BPF_STMT (BPF_RET | BPF_K, emfile),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        } };
        sock_fprog fprog { static_cast<unsigned short> (program.size()), program.data() };
        return prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
    }

    int fail (const char* what)
    {
        std::cerr << "FAILED: " << what << "\n";
        return 1;
    }
} // namespace

int main()
{
    if (! forbidEventfd())
    {
        std::cout << "skipped: the kernel refuses a seccomp filter\n";
        return 77;
    }

    // The filter holds before the framework makes its run loop.
    if (eventfd (0, EFD_CLOEXEC) != -1 || errno != EMFILE)
        return fail ("eventfd still works under the filter");

    juce::ScopedJuceInitialiser_GUI library;
    auto thread = std::make_unique<juce::detail::MessageThread>();

    juce::WaitableEvent handled;
    juce::MessageManager::callAsync ([&handled] { handled.signal(); });
    if (! handled.wait (5000))
        return fail ("a posted message was not handled");

    // Registered while the thread sleeps on the descriptors it had: it must start watching this one.
    int fds[2];
    if (pipe (fds) != 0)
        return fail ("no pipe");

    juce::WaitableEvent readable;
    juce::Thread::sleep (50);
    juce::LinuxEventLoop::registerFdCallback (fds[0],
                                              [&readable] (int fd)
                                              {
                                                  char byte;
                                                  if (read (fd, &byte, 1) == 1)
                                                      readable.signal();
                                              });
    const char byte = 'v';
    if (write (fds[1], &byte, 1) != 1)
        return fail ("could not write into the pipe");
    const auto served = readable.wait (5000);
    juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
    close (fds[0]);
    close (fds[1]);
    if (! served)
        return fail ("a descriptor registered while the thread slept was not served");

    // Idle again, then stopped: with nothing to wake it, the thread must notice by itself.
    juce::Thread::sleep (50);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        Watchdog guard ("stopping the message thread without an eventfd", std::chrono::seconds (5));
        thread->stop();
    }
    std::cout << "the message thread stopped " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start)
              << " ms after it was asked to, without an eventfd\n";

    thread.reset();
    return 0;
}
