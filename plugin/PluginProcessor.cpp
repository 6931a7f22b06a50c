#include "plugin/PluginProcessor.h"
#include "plugin/Parameters.h"
#include "plugin/StateReader.h"
#include "ui/PluginEditor.h"

#include <cmath>

VantrelVorlProcessor::VantrelVorlProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    startAtExactDefaults();
}

// The parameter tree starts each parameter's raw value, and the value it saves, from its default
// mapped to 0 ... 1 and back without snapping to the parameter's steps: 30.0000019 for a damping of
// 30. JUCE 7 then replaces it with the snapped value when the tree is first connected; JUCE 8
// compares with a tolerance and keeps it. Publishing each parameter's own (snapped) value once and
// writing the same into the tree makes a fresh instance save, and process with, every default
// exactly as the parameter shows it, on either framework. Nothing listens yet, so no host sees it.
void VantrelVorlProcessor::startAtExactDefaults()
{
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        const auto normalised = ranged->getValue();
        ranged->sendValueChangedMessageToListeners (normalised);

        auto child = apvts.state.getChildWithProperty ("id", ranged->paramID);
        if (child.isValid())
            child.setProperty ("value", ranged->convertFrom0to1 (normalised), nullptr);
    }
}

const juce::String VantrelVorlProcessor::getName() const { return "Vantrel Vorl"; }

void VantrelVorlProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    currentSampleRate = sampleRate;
    peakLeft.prepare (sampleRate);
    peakRight.prepare (sampleRate);
}

// The delay lines stay allocated until the next prepareToPlay or destruction.
void VantrelVorlProcessor::releaseResources() {}

void VantrelVorlProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) VORL_NONBLOCKING
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() < 2)
        return;

    const auto params = readCombParams (parameters);
    engine.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, params);
    publishDisplayFeed (buffer, params.lfoRate);
}

void VantrelVorlProcessor::publishDisplayFeed (const juce::AudioBuffer<float>& buffer, float lfoRateHz) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    // The display phase advances once per block at the host's rate. A host that never gave a
    // usable rate leaves it where it is rather than turning it into NaN.
    if (currentSampleRate > 0.0)
    {
        blockLfoPhase = std::fmod ((double) lfoRateHz * juce::MathConstants<double>::twoPi * numSamples / currentSampleRate + blockLfoPhase,
                                   juce::MathConstants<double>::twoPi);
        displayLfoPhase.store ((float) blockLfoPhase);
    }

    levelLeftDb.store (juce::Decibels::gainToDecibels (peakLeft.push (buffer.getReadPointer (0), numSamples)));
    levelRightDb.store (juce::Decibels::gainToDecibels (peakRight.push (buffer.getReadPointer (1), numSamples)));
}

// The host keeps calling a plug-in this long after its input has gone silent, and renders this
// much after a track's end: the longest any setting rings, so high feedback is never cut off.
double VantrelVorlProcessor::getTailLengthSeconds() const { return ParameterSpec::longestRingSeconds(); }
bool VantrelVorlProcessor::acceptsMidi() const { return false; }
bool VantrelVorlProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* VantrelVorlProcessor::createEditor() { return new VantrelVorlEditor (*this); }
bool VantrelVorlProcessor::hasEditor() const { return true; }

int VantrelVorlProcessor::getNumPrograms() { return 1; }
int VantrelVorlProcessor::getCurrentProgram() { return 0; }
void VantrelVorlProcessor::setCurrentProgram (int) {}
// The one program carries a name: a VST 3 host lists it, and an unnamed program fails the SDK's
// own conformance check.
const juce::String VantrelVorlProcessor::getProgramName (int) { return "Default"; }
void VantrelVorlProcessor::changeProgramName (int, const juce::String&) {}

void VantrelVorlProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
    {
        // Older versions keep an attribute of the root they do not know, and save it again.
        if (const auto size = getEditorSize())
            xml->setAttribute (EditorSize::attribute, EditorSize::format (*size));
        copyXmlToBinary (*xml, destData);
    }
}

std::optional<EditorSize::Size> VantrelVorlProcessor::getEditorSize() const noexcept
{
    if (const auto word = editorSize.load(); word != 0)
        return EditorSize::unpack (word);
    return std::nullopt;
}

void VantrelVorlProcessor::setEditorSize (EditorSize::Size size) noexcept
{
    editorSize.store (EditorSize::pack (EditorSize::limited (size)));
}

void VantrelVorlProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Read by SavedState, never by the framework's XML parser (see StateReader.h for why).
    auto state = SavedState::read (data, sizeInBytes);

    if (! state.isValid())
        return;

    // The editor's size is the instance's, not the parameter tree's: taken out of the tree, and
    // kept only when it reads as a size. A state without one leaves the size as it was.
    if (const juce::Identifier sizeAttribute (EditorSize::attribute); state.hasProperty (sizeAttribute))
    {
        if (const auto size = EditorSize::parse (state.getProperty (sizeAttribute).toString().toStdString()))
            setEditorSize (*size);
        state.removeProperty (sizeAttribute, nullptr);
    }

    // One pass over our parameters makes the tree safe and complete before it is handed over:
    // - A value is read as the leading decimal number of its text (0 when there is none), as the
    //   parameter tree would read it, but without the framework's number parser, whose exponent
    //   overflows a signed integer on text like "1e9999999999", and whatever the host's locale. A
    //   value that is not a finite number counts as missing: the default. The parameter tree reads
    //   the value of every child that names a parameter, so a state naming one twice has both read
    //   this way (the tree takes the last, as it always has).
    // - The parameter tree resets a parameter whose child is missing to its default and then saves
    //   that child without a value. A state that lacks a parameter (an older or hand-edited
    //   project) must leave it where it is and come out complete, so the missing child is added
    //   with the current value.
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        const juce::var id (ranged->paramID);
        auto present = false;

        for (auto child : state)
        {
            if (child.getProperty ("id") != id)
                continue;

            present = true;

            if (const auto& value = child.getProperty ("value"); value.isString())
            {
                const auto number = SavedState::leadingNumber (value.toString().toStdString());
                child.setProperty ("value", std::isfinite (number) ? number : (double) ranged->convertFrom0to1 (ranged->getDefaultValue()),
                                   nullptr);
            }
        }

        if (! present)
        {
            juce::ValueTree added ("PARAM");
            added.setProperty ("id", ranged->paramID, nullptr);
            added.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
            state.appendChild (added, nullptr);
        }
    }

    apvts.replaceState (state);
}

bool VantrelVorlProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VantrelVorlProcessor(); }
