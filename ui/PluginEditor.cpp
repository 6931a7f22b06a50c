#include "ui/PluginEditor.h"
#include "plugin/PluginProcessor.h"

VantrelVorlEditor::VantrelVorlEditor (VantrelVorlProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (980, 600);
}

void VantrelVorlEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff06070d));
}
