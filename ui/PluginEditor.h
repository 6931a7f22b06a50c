#pragma once

#include "ui/VantrelLadderMeter.h"
#include "ui/VantrelLookAndFeel.h"
#include "ui/VorlDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VantrelVorlProcessor;

// The plug-in window: a hardware faceplate with a header, the teeth display, the chord selector
// and nine knobs bound to the parameters, and two output meters fed by a 30 Hz timer. It holds no
// parameter state of its own.
class VantrelVorlEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VantrelVorlEditor (VantrelVorlProcessor&);
    ~VantrelVorlEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // One rotary control with its caption and its binding to a parameter.
    struct Knob
    {
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

private:
    void timerCallback() override;

    void setupKnob (Knob&, const juce::String& paramID, const juce::String& caption, const char* tooltipUtf8);
    static void layoutKnob (Knob&, juce::Rectangle<int> cell);

    VantrelVorlProcessor& processorRef;
    VantrelLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow;
    juce::Image wordmark, mascot;
    juce::Rectangle<int> headerArea, displayArea, controlsArea, meterArea, titleArea;

    VorlDisplay display;
    Knob noteKnob, fineKnob, feedbackKnob, dampingKnob, lfoRateKnob, lfoDepthKnob, stereoKnob, mixKnob, outputKnob;
    juce::ComboBox chordBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> chordAttachment;
    VantrelLadderMeter meterLeft, meterRight;

    // Tests look inside through this.
    friend struct EditorInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelVorlEditor)
};
