#pragma once

#include "ui/KeyboardControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The chord selector: a combo box bound to the chord parameter. Up and Down choose the chord
// before or after (Left and Right too), each held key one host gesture; Enter, Space or Alt+Down
// open the list. A screen reader finds a combo box titled with the parameter's name, whose value
// is the chord's name and can be set by name.
class ChordSelector : public KeyboardControl<juce::ComboBox>
{
public:
    ChordSelector();
    ~ChordSelector() override = default; // a gesture still open ends with its keys

    // Binds the selector to the chord parameter, whose choices are its items; once, before it is shown.
    void attachTo (juce::AudioParameterChoice&);

private:
    bool keyCommand (const juce::KeyPress&) override;
    void endGestures() override;
    bool showMenu() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::AudioParameterChoice* parameter = nullptr;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
    std::unique_ptr<SharedGesture> gesture;
    std::unique_ptr<KeyGesture> keys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordSelector)
};
