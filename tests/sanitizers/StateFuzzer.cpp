// libFuzzer target: arbitrary bytes as a saved state. Whatever is accepted must leave every
// parameter finite and inside its range, and must save again into a state that restores to the
// same values, however often it goes round. Crashes, leaks and undefined behaviour are reported by
// the sanitizers this target is built with.

#include "plugin/PluginProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    std::vector<float> rawValues (VantrelVorlProcessor& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                values.push_back (p.apvts.getRawParameterValue (ranged->paramID)->load());
        return values;
    }

    void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "state fuzzer: %s\n", what);
            std::abort();
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter tree needs the framework's message manager. It lives for the whole run and is
    // never shut down: libFuzzer ends the process with exit(), and tearing the framework down from
    // an exit handler races the framework's own static objects.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    // Two processors live for the whole run (constructing them dominates the time otherwise); each
    // input starts from the default state.
    static auto& p = *new VantrelVorlProcessor();
    static auto& again = *new VantrelVorlProcessor();
    static const auto defaults = []
    {
        juce::MemoryBlock b;
        p.getStateInformation (b);
        return b;
    }();

    p.setStateInformation (defaults.getData(), (int) defaults.getSize());
    p.setStateInformation (data, (int) size);

    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        require (ranged != nullptr, "a parameter that is not ranged");
        const auto value = p.apvts.getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        require (std::isfinite (value), "a non-finite parameter value");
        require (value >= range.start && value <= range.end, "a parameter value outside its range");
    }

    // A size the editor would open at is within its limits, whatever the state said.
    if (const auto size = p.getEditorSize())
        require (*size == EditorSize::limited (*size), "an editor size outside the editor's limits");

    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    again.setStateInformation (defaults.getData(), (int) defaults.getSize());
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    require (rawValues (again) == rawValues (p), "a saved state that restores to other values");

    // And once more: saving what was restored keeps the values. (The bytes may differ: a value
    // that is not a number, say "60abc", is read as 60 and written back as it was or as 60.0,
    // depending on whether the parameter tree had a change pending.)
    juce::MemoryBlock savedAgain;
    again.getStateInformation (savedAgain);
    p.setStateInformation (savedAgain.getData(), (int) savedAgain.getSize());
    require (rawValues (p) == rawValues (again), "a state saved twice that restores to other values");
    return 0;
}
