// Built with ThreadSanitizer against the release's JUCE: the plug-in's own Linux message thread,
// the one that serves a plug-in whose editor is closed, with everything that can wake it at once.
// Three threads post messages carrying data written before posting, one thread registers and
// removes a pipe's descriptor and writes into it, a timer ticks, and the host takes the message
// thread over and hands it back (an editor opened and closed) while all of that goes on.
// Every message must be handled exactly once, every byte written must be read, the timer must
// tick, and ThreadSanitizer must find no race; any of these failing fails the run.

// The message thread opens the X connection, so it needs the window system's declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/detail/juce_LinuxMessageThread.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    struct Counts
    {
        std::atomic<int> handled { 0 }, bytesRead { 0 }, ticks { 0 }, wrongPayloads { 0 };
    };

    struct Ticker final : juce::Timer
    {
        explicit Ticker (Counts& c) : counts (c) {}
        void timerCallback() override { ++counts.ticks; }
        Counts& counts;
    };

    bool waitFor (const std::function<bool()>& done, int timeoutMs)
    {
        for (auto waited = 0; waited < timeoutMs; waited += 5)
        {
            if (done())
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return done();
    }
} // namespace

int main (int argc, char* argv[])
{
    const auto rounds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 4;
    constexpr int posters = 3, messagesPerRound = 300, bytesPerRound = 200;

    juce::ScopedJuceInitialiser_GUI library;
    juce::SharedResourcePointer<juce::detail::MessageThread> messageThread;
    Counts counts;
    Ticker ticker (counts);
    auto posted = 0, written = 0;

    for (auto round = 0; round < rounds; ++round)
    {
        // Odd rounds: the host attaches its run loop for a while (as when an editor opens), pumps
        // the queue itself, then lets go, and the plug-in's thread takes over again.
        std::thread hostLoop;

        if (round % 2 == 1)
            hostLoop = std::thread (
                [&]
                {
                    juce::detail::HostDrivenEventLoop host;

                    for (auto i = 0; i < 40; ++i)
                    {
                        host.processPendingEvents();
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    }
                });

        juce::MessageManager::callAsync ([&ticker] { ticker.startTimer (2); });

        std::vector<std::thread> threads;

        for (auto p = 0; p < posters; ++p)
            threads.emplace_back (
                [&counts, p, round]
                {
                    for (auto i = 0; i < messagesPerRound; ++i)
                    {
                        // Plain data written here and read on the message thread: the queue must
                        // order the two.
                        auto payload = std::make_shared<std::string> (juce::String (p * 100000 + round * 1000 + i).toStdString());
                        const auto expected = *payload;
                        juce::MessageManager::callAsync (
                            [&counts, payload, expected]
                            {
                                if (*payload != expected)
                                    ++counts.wrongPayloads;
                                ++counts.handled;
                            });

                        if (i % 50 == 0)
                            std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    }
                });

        threads.emplace_back (
            [&counts]
            {
                int fds[2];

                if (pipe (fds) != 0)
                    return;

                const auto target = counts.bytesRead.load() + bytesPerRound;
                juce::LinuxEventLoop::registerFdCallback (fds[0],
                                                          [&counts] (int fd)
                                                          {
                                                              char buffer[64];
                                                              const auto n = read (fd, buffer, sizeof (buffer));

                                                              if (n > 0)
                                                                  counts.bytesRead += (int) n;
                                                          });

                for (auto i = 0; i < bytesPerRound; ++i)
                {
                    const char byte = 'v';
                    [[maybe_unused]] const auto n = write (fds[1], &byte, 1);

                    if (i % 20 == 0)
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }

                waitFor ([&] { return counts.bytesRead >= target; }, 10000);
                juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
                close (fds[0]);
                close (fds[1]);
            });

        for (auto& t : threads)
            t.join();

        posted += posters * messagesPerRound;
        written += bytesPerRound;

        if (hostLoop.joinable())
            hostLoop.join();

        const auto ticksBefore = counts.ticks.load();
        const auto delivered = waitFor ([&] { return counts.handled == posted && counts.ticks > ticksBefore; }, 10000);
        juce::MessageManager::callAsync ([&ticker] { ticker.stopTimer(); });

        if (! delivered || counts.bytesRead != written)
        {
            std::cerr << "round " << round << ": handled " << counts.handled << " of " << posted << " messages, read " << counts.bytesRead
                      << " of " << written << " bytes, " << counts.ticks << " timer ticks\n";
            return 1;
        }
    }

    // The timer is stopped on the message thread before the ticker goes out of scope.
    juce::WaitableEvent stopped;
    juce::MessageManager::callAsync (
        [&]
        {
            ticker.stopTimer();
            stopped.signal();
        });

    if (! stopped.wait (10000) || counts.wrongPayloads != 0)
    {
        std::cerr << "the message thread did not stop the timer, or a message carried the wrong data\n";
        return 1;
    }

    std::cout << rounds << " rounds: " << counts.handled << " messages handled, " << counts.bytesRead << " bytes read from a pipe, "
              << counts.ticks << " timer ticks, the host took the thread over " << rounds / 2 << " times\n";
    return 0;
}
