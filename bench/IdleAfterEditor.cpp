// What a loaded plug-in costs its host once its editor has been open and closed again: the bundle
// hosted through JUCE's VST 3 hosting, which offers the plug-in the host's run loop (the
// plug-in's own message thread then stops and the host's loop serves its descriptors), as a DAW
// does. The editor is shown in a window for a moment and closed; then the host's main thread
// sleeps for SECONDS, and the whole process's CPU time (as % of one core) and context switches
// per second over that time are printed, as bench/IdleHost.c prints them. The host's loop is not
// run meanwhile, so the figures are the plug-in's threads and the host framework's timer thread
// (the same for every bundle), not the host's own loop, which costs what its own timers make it.
//
// usage: vorl_idle_after_editor BUNDLE [SECONDS]   (default 10; needs an X display)

#include "Desktop.h"
#include "PluginHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>

#include <iostream>

namespace
{
    double seconds (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; }
}

int main (int argc, char* argv[])
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: vorl_idle_after_editor BUNDLE [SECONDS]" << std::endl;
        return 2;
    }
    const auto quietSeconds = argc > 2 ? juce::String (argv[2]).getDoubleValue() : 10.0;
    if (! (quietSeconds > 0.0 && quietSeconds <= 3600.0))
    {
        std::cerr << "vorl_idle_after_editor: SECONDS must be above 0 and at most 3600" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    auto desktop = vorl::Desktop::open (error);
    auto loaded =
        desktop != nullptr ? vorl::loadBundle (juce::File (juce::String::fromUTF8 (argv[1])), 48000.0, 512, error) : vorl::LoadedPlugin {};
    if (loaded.instance == nullptr)
    {
        std::cerr << "vorl_idle_after_editor: " << error << std::endl;
        return 1;
    }
    auto& plugin = *loaded.instance;

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "vorl_idle_after_editor: the plug-in opened no editor" << std::endl;
        return 1;
    }
    auto window = std::make_unique<vorl::EditorWindow> (*desktop, *editor, juce::Point<int> {});

    // Open for a second and a half, then closed, and half a second for the plug-in to take its
    // own message thread back.
    const auto start = juce::Time::getMillisecondCounter();
    juce::uint32 closedAt = 0;
    vorl::runMessageLoopUntil (
        [&]
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (closedAt == 0 && now - start > 1500)
            {
                window.reset();
                plugin.editorBeingDeleted (editor.get());
                editor.reset();
                closedAt = now;
            }
            return closedAt != 0 && now - closedAt > 500;
        },
        10000);
    if (editor != nullptr)
    {
        std::cerr << "vorl_idle_after_editor: the editor was not closed" << std::endl;
        return 1;
    }

    rusage before {}, after {};
    getrusage (RUSAGE_SELF, &before);
    const auto began = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (juce::roundToInt (quietSeconds * 1000.0));
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - began) * 0.001;
    getrusage (RUSAGE_SELF, &after);

    const auto cpu = seconds (after.ru_utime) - seconds (before.ru_utime) + seconds (after.ru_stime) - seconds (before.ru_stime);
    const auto switches = (after.ru_nvcsw - before.ru_nvcsw) + (after.ru_nivcsw - before.ru_nivcsw);
    std::cout << "seconds=" << juce::String (elapsed, 2) << " cpu_percent=" << juce::String (100.0 * cpu / elapsed, 3)
              << " switches_per_second=" << juce::String ((double) switches / elapsed, 1) << std::endl;
    return 0;
}
