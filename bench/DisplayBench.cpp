// Cost of one paint of the teeth display in its heaviest state: the seventh chord on the lowest
// root (note 24, fine -50), feedback -99 % (which doubles the teeth: odd multiples of half the comb
// frequency), full damping (the widest teeth), the LFO at its lowest point at full depth (lowest
// frequencies, most teeth), in the 1600 x 1000 editor. The editor repaints it about 30 times a
// second, so a paint has 33 ms at most (the time column is per paint, in ms). The counters give
// the heap allocations one paint makes and the display's size.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "ui/PluginEditor.h"
#include "ui/VorlDisplay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
    void displayWorstCase (benchmark::State& state)
    {
        VantrelVorlProcessor processor;
        auto set = [&] (const juce::String& id, float raw)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (raw));
        };
        set (ParamIDs::chord, 5.0f);
        set (ParamIDs::note, 24.0f);
        set (ParamIDs::fine, -50.0f);
        set (ParamIDs::feedback, -99.0f);
        set (ParamIDs::damping, 100.0f);
        set (ParamIDs::lfoDepth, 100.0f);
        processor.displayLfoPhase.store (1.5 * juce::MathConstants<double>::pi); // sine at -1

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (1600, 1000);

        VorlDisplay* display = nullptr;
        for (auto* child : editor->getChildren())
            if (auto* d = dynamic_cast<VorlDisplay*> (child))
                display = d;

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
