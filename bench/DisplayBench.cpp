// Cost of one paint of the teeth display in its heaviest state: the seventh chord on the lowest
// root (note 24, fine -50), feedback -99 % (which doubles the teeth: odd multiples of half the comb
// frequency), full damping (the widest teeth), the LFO at its lowest point at full depth (lowest
// frequencies, most teeth), in the 1600 x 1000 editor. The editor repaints it about 30 times a
// second, so a paint has 33 ms at most (the time column is per paint, in ms). The counters give
// the heap allocations one paint makes and the display's size. Then one frame of the LFO sweeping,
// painted as the window paints it: only what changed.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/PlainValues.h"
#include "support/AllocationCounter.h"
#include "support/RepaintRecorder.h"
#include "ui/PluginEditor.h"
#include "ui/VorlDisplay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
    void setRaw (VantrelVorlProcessor& processor, const juce::String& id, float raw) { plainValues::set (processor.apvts, id, raw); }

    VorlDisplay* findDisplay (juce::Component& editor) { return dynamic_cast<VorlDisplay*> (editor.findChildWithID ("display")); }

    void displayWorstCase (benchmark::State& state)
    {
        VantrelVorlProcessor processor;
        auto set = [&] (const juce::String& id, float raw) { setRaw (processor, id, raw); };
        set (ParamIDs::chord, 5.0f);
        set (ParamIDs::note, 24.0f);
        set (ParamIDs::fine, -50.0f);
        set (ParamIDs::feedback, -99.0f);
        set (ParamIDs::damping, 100.0f);
        set (ParamIDs::lfoDepth, 100.0f);
        processor.displayLfoPhase.store (1.5 * juce::MathConstants<double>::pi); // sine at -1

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (1600, 1000);

        auto* display = findDisplay (*editor);
        if (display == nullptr)
        {
            state.SkipWithError ("the editor has no teeth display");
            return;
        }

        juce::Image image (juce::Image::ARGB, display->getWidth(), display->getHeight(), true);
        size_t allocations = 0;

        for (auto _ : state)
        {
            juce::Graphics g (image);
            allocation::Scope scope;
            display->paintEntireComponent (g, false);
            allocations = scope.allocations();
        }

        state.counters["allocations/paint"] = (double) allocations;
        state.counters["width"] = display->getWidth();
        state.counters["height"] = display->getHeight();
    }
}

BENCHMARK (displayWorstCase)->Unit (benchmark::kMillisecond);

namespace
{
    // One frame of the LFO sweeping at full depth (0.4 Hz, the phase a 30th of a second further
    // on each frame) in the 1600 x 1000 editor at a desktop scale: the editor's tick, then what it
    // asked for painted into a window-sized image, as the window's peer paints it (cleared, then
    // painted). The counter gives the share of the window's pixels a frame repaints.
    void lfoFrame (benchmark::State& state)
    {
        const auto scale = (float) state.range (0) / 100.0f;

        VantrelVorlProcessor processor;
        setRaw (processor, ParamIDs::lfoDepth, 100.0f);
        setRaw (processor, ParamIDs::feedback, 90.0f);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (1600, 1000);
        SimulatedWindow window (*editor, scale);

        auto* display = findDisplay (*editor);
        if (display == nullptr)
        {
            state.SkipWithError ("the editor has no teeth display");
            return;
        }

        const auto step = 0.4 * juce::MathConstants<double>::twoPi / 30.0;
        double phase = 0.0;
        double pixelsPainted = 0.0;
        int frames = 0;

        for (auto _ : state)
        {
            phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);
            processor.displayLfoPhase.store ((float) phase);
            display->refresh();

            for (const auto& area : window.flush())
                pixelsPainted += (double) area.getWidth() * (double) area.getHeight();
            ++frames;
        }

        state.counters["painted %"] =
            100.0 * pixelsPainted / std::max (1, frames) / ((double) window.screen.getWidth() * window.screen.getHeight());
    }
}

BENCHMARK (lfoFrame)->Unit (benchmark::kMillisecond)->ArgName ("scale%")->Arg (100)->Arg (150)->Arg (200);
