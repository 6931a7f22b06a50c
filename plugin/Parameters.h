#pragma once

#include "dsp/CombEngine.h"
#include "plugin/ParameterSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The IDs of ParameterSpec::parameters as the framework's strings.
namespace ParamIDs
{
    inline const juce::String note { ParameterSpec::parameters[ParameterSpec::note].id.data() };
    inline const juce::String fine { ParameterSpec::parameters[ParameterSpec::fine].id.data() };
    inline const juce::String chord { ParameterSpec::parameters[ParameterSpec::chord].id.data() };
    inline const juce::String feedback { ParameterSpec::parameters[ParameterSpec::feedback].id.data() };
    inline const juce::String damping { ParameterSpec::parameters[ParameterSpec::damping].id.data() };
    inline const juce::String lfoRate { ParameterSpec::parameters[ParameterSpec::lfoRate].id.data() };
    inline const juce::String lfoDepth { ParameterSpec::parameters[ParameterSpec::lfoDepth].id.data() };
    inline const juce::String stereo { ParameterSpec::parameters[ParameterSpec::stereo].id.data() };
    inline const juce::String mix { ParameterSpec::parameters[ParameterSpec::mix].id.data() };
    inline const juce::String output { ParameterSpec::parameters[ParameterSpec::output].id.data() };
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

// The parameters' present values in the engine's units (ParameterSpec::toCombParams). One atomic
// load per parameter; no allocation.
CombParams readCombParams (const ParameterHandles& handles) noexcept;

// ParameterSpec::chordNames as the framework's strings. The parameter, the chord selector and the
// teeth display all take them from here.
const juce::StringArray& getChordNames();
