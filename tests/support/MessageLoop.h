#pragma once

#include <juce_events/juce_events.h>

// The framework's own step of its message loop: what MessageManager::runDispatchLoop repeats. A
// plug-in's build has no modal loops, and once that loop is stopped the framework posts no more
// messages in the process (no timer fires again), so a test that needs timers and posted messages
// to run, as a host's loop would run them, runs the steps itself.
namespace juce
{
#if JUCE_MAJOR_VERSION >= 8
    namespace detail
    {
        bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
    }
    using detail::dispatchNextMessageOnSystemQueue;
#else
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
#endif
}

// Runs the message loop on this (the message) thread for about `ms` milliseconds.
inline void runMessageLoopFor (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Runs the message loop until `done` holds or `timeoutMs` has passed; says whether it holds. For
// what arrives through posted messages and the windowing system, whose timing a loaded machine
// stretches.
template <typename Predicate>
bool runMessageLoopUntil (Predicate done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return done();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
