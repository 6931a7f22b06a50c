#include "plugin/PluginProcessor.h"
#include "plugin/Parameters.h"
#include "ui/PluginEditor.h"

VantrelVorlProcessor::VantrelVorlProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout())
{
}

const juce::String VantrelVorlProcessor::getName() const { return "Vantrel Vorl"; }

void VantrelVorlProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
}

void VantrelVorlProcessor::releaseResources() {}

void VantrelVorlProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

double VantrelVorlProcessor::getTailLengthSeconds() const { return 2.0; }
bool VantrelVorlProcessor::acceptsMidi() const { return false; }
bool VantrelVorlProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* VantrelVorlProcessor::createEditor() { return new VantrelVorlEditor (*this); }
bool VantrelVorlProcessor::hasEditor() const { return true; }

int VantrelVorlProcessor::getNumPrograms() { return 1; }
int VantrelVorlProcessor::getCurrentProgram() { return 0; }
void VantrelVorlProcessor::setCurrentProgram (int) {}
const juce::String VantrelVorlProcessor::getProgramName (int) { return {}; }
void VantrelVorlProcessor::changeProgramName (int, const juce::String&) {}

void VantrelVorlProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void VantrelVorlProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    // The parameter tree resets a parameter whose child is missing to its default and then saves
    // that child without a value. A state that lacks a parameter (an older or hand-edited project)
    // must leave it where it is and come out complete, so the missing children are added with the
    // current values before the tree is handed over.
    for (auto* p : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            if (! state.getChildWithProperty ("id", ranged->paramID).isValid())
            {
                juce::ValueTree child ("PARAM");
                child.setProperty ("id", ranged->paramID, nullptr);
                child.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
                state.appendChild (child, nullptr);
            }
        }
    }

    apvts.replaceState (state);
}

bool VantrelVorlProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VantrelVorlProcessor();
}
