#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// What a right-click on a control opens: the host's own menu for the control's parameter, where
// the host offers one through the plug-in interface's context menu (its automation, MIDI learn
// and value entry, in the host's look, handled by the host); where it offers none, or an empty one,
// a small menu of ours with the parameter's default value and, when the control has one, typing a
// value. Shown at the mouse; the choice is made later, on the message thread.
namespace ParameterMenu
{
    // The captions of our own menu's items.
    juce::String defaultItemText (const juce::RangedAudioParameter&);
    juce::String enterValueItemText();

    void show (juce::Component& control, juce::RangedAudioParameter&, std::function<void()> enterValue);
}
