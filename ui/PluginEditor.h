#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VantrelVorlProcessor;

class VantrelVorlEditor : public juce::AudioProcessorEditor
{
public:
    explicit VantrelVorlEditor (VantrelVorlProcessor&);
    ~VantrelVorlEditor() override = default;

    void paint (juce::Graphics&) override;

private:
    VantrelVorlProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelVorlEditor)
};
