#pragma once

#include "dsp/CombEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The IDs are also the `id` attributes of the saved state, so they must never change.
namespace ParamIDs
{
    inline const juce::String note { "note" };
    inline const juce::String fine { "fine" };
    inline const juce::String chord { "chord" };
    inline const juce::String feedback { "feedback" };
    inline const juce::String damping { "damping" };
    inline const juce::String lfoRate { "lfoRate" };
    inline const juce::String lfoDepth { "lfoDepth" };
    inline const juce::String stereo { "stereo" };
    inline const juce::String mix { "mix" };
    inline const juce::String output { "output" };
}

// The ten parameters' raw values in a parameter tree, looked up by ID once. Reading one is a single
// atomic load, fit for the audio thread.
struct ParameterHandles
{
    explicit ParameterHandles (const juce::AudioProcessorValueTreeState& tree);

    const std::atomic<float>& note;
    const std::atomic<float>& fine;
    const std::atomic<float>& chord;
    const std::atomic<float>& feedback;
    const std::atomic<float>& damping;
    const std::atomic<float>& lfoRate;
    const std::atomic<float>& lfoDepth;
    const std::atomic<float>& stereo;
    const std::atomic<float>& mix;
    const std::atomic<float>& output;
};

// The parameters' present values in the engine's units: the note plus cents as a fractional note,
// percent as fractions, degrees as a fraction of a cycle. The processor, the teeth display and the
// tests all convert through this one function. One atomic load per parameter; no allocation.
CombParams readCombParams (const ParameterHandles& handles) noexcept;

// The seven chord names, in the order of the chord parameter's choices. The parameter, the chord
// selector and the teeth display all take them from here.
const juce::StringArray& getChordNames();
