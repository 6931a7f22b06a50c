#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Guards work that must not hang, for as long as it lives: when it is still alive after the limit,
// the test program prints what hung and ends with a failure, because a call that never returns can
// be neither stopped nor joined. The guarded work stays on the calling thread (for a hosted plug-in
// that must be the message thread); only the timekeeping runs on a thread of its own. The limit is
// generous: this catches hangs and asserts nothing about speed.
class Watchdog
{
public:
    explicit Watchdog (std::string whatRuns, std::chrono::seconds limit = std::chrono::seconds (20))
        : what (std::move (whatRuns)),
          timer (
              [this, limit]
              {
                  std::unique_lock<std::mutex> lock (mutex);
                  if (! finished.wait_for (lock, limit, [this] { return done; }))
                  {
                      std::fprintf (stderr, "HANG: %s did not return within %lld s\n", what.c_str(), (long long) limit.count());
                      std::fflush (stderr);
                      std::_Exit (1);
                  }
              })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        finished.notify_one();
        timer.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread timer; // last: it starts once everything it reads exists
};
