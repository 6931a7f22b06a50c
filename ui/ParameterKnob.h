#pragma once

#include "ui/KeyboardControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A rotary knob bound to one parameter: the mouse turns it through the framework's slider
// attachment, and the keyboard works it too, each held key one host gesture:
// - Up or Right, Down or Left: one step of the parameter's grid (a semitone, a cent, 1 %, 0.01 Hz,
//   0.1 dB), or a hundredth of the range where it has none; with Shift a tenth of that step, never
//   finer than the grid;
// - Page Up, Page Down: ten steps;
// - Home, End: the ends of the range;
// - Delete or Backspace: the default value.
// A screen reader finds a slider titled with the parameter's name as the host lists it, whose
// value reads as the host shows it, with its unit.
class ParameterKnob : public KeyboardControl<juce::Slider>
{
public:
    ParameterKnob();
    ~ParameterKnob() override; // a gesture still open ends with it

    // Binds the knob to its parameter; once, before it is shown.
    void attachTo (juce::RangedAudioParameter&);

    // The value a key moves the knob to from `value`, or nothing for a key the knob does not take.
    static std::optional<float> valueForKey (const juce::KeyPress&, const juce::RangedAudioParameter&, float value);

private:
    bool keyCommand (const juce::KeyPress&) override;
    void endGestures() override;
    bool showMenu() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    class Attachment;

    // None until attachTo. The mouse (through the attachment) and the keys share one gesture.
    std::unique_ptr<SharedGesture> gesture;
    std::unique_ptr<KeyGesture> keys;
    std::unique_ptr<Attachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterKnob)
};
