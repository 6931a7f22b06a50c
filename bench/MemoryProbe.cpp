// Brings the plug-in into one state and stops there without freeing anything, so a heap profiler
// (bench/memory.sh runs it under heaptrack) reports everything still allocated as "leaked": the
// heap in use in that state. Comparing the states gives what each step costs.
//
//   vorl_memory_probe framework      the framework's GUI environment only
//   vorl_memory_probe instance       + one processor prepared at 192 kHz, 512-sample blocks
//   vorl_memory_probe editor         + its editor, laid out and painted once (pictures decoded,
//                                      typefaces loaded)
//   vorl_memory_probe cycles N       + the editor opened, painted and closed N times

#include "plugin/PluginProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// The framework's own step of its message loop (what its dispatch loops call): delivers one
// pending message, or returns false at once when there is none. JUCE 8 moved it into juce::detail.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
namespace messageLoop = juce::detail;
#else
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
namespace messageLoop = juce;
#endif

namespace
{
    // Components post messages to themselves (repaints, updates) that a host's message loop would
    // deliver and free; without it they would pile up and look like growth.
    void deliverPendingMessages()
    {
        while (messageLoop::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    void openPaintAndClose (VantrelVorlProcessor& processor, bool close)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);

        if (! close)
            editor.release(); // stays open (and allocated) until the process stops

        editor.reset();
        deliverPendingMessages();
    }

    [[noreturn]] void stopHere()
    {
        std::fflush (stdout);
        std::exit (0); // leaves main() without unwinding it: what is allocated now is reported as leaked
    }
}

int main (int argc, char** argv)
{
    auto mode = argc >= 2 ? std::string (argv[1]) : std::string();
    long cycles = 0;

    if (mode == "cycles")
    {
        char* end = nullptr;
        cycles = argc == 3 ? std::strtol (argv[2], &end, 10) : 0;

        if (end == nullptr || *end != '\0' || cycles < 1 || cycles > 100000)
            mode.clear();
    }

    if (mode != "framework" && mode != "instance" && mode != "editor" && mode != "cycles")
    {
        std::fprintf (stderr, "usage: vorl_memory_probe framework|instance|editor|cycles N\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;

    if (mode == "framework")
        stopHere();

    auto* processor = new VantrelVorlProcessor();
    processor->prepareToPlay (192000.0, 512);
    deliverPendingMessages();

    if (mode == "instance")
        stopHere();

    if (mode == "editor")
    {
        openPaintAndClose (*processor, false);
        stopHere();
    }

    for (long i = 0; i < cycles; ++i)
        openPaintAndClose (*processor, true);

    stopHere();
}
