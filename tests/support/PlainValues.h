#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A plug-in parameter's value in its own units (semitones, percent, Hz ...), read and set as the
// host does: through the parameter, which snaps and limits it, and tells its listeners.
namespace plainValues
{
    inline float get (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        auto* p = tree.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    inline void set (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        auto* p = tree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
}
