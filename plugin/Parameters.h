#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

// The seven chord names, in the order of the chord parameter's choices. The parameter, the chord
// selector and the teeth display all take them from here.
const juce::StringArray& getChordNames();
