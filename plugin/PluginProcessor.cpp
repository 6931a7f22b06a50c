#include "plugin/PluginProcessor.h"
#include "plugin/Parameters.h"
#include "ui/PluginEditor.h"

#include <string_view>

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
    engine.prepare (sampleRate);
    currentSampleRate = sampleRate;
}

// The delay lines stay allocated until the next prepareToPlay or destruction.
void VantrelVorlProcessor::releaseResources() {}

CombParams VantrelVorlProcessor::readParameters() const noexcept
{
    // One atomic load per parameter and block; nothing here allocates or locks.
    auto raw = [this] (const juce::String& id) { return apvts.getRawParameterValue (id)->load(); };

    const auto note = raw (ParamIDs::note);
    const auto fine = raw (ParamIDs::fine);
    const auto chord = raw (ParamIDs::chord);
    const auto feedback = raw (ParamIDs::feedback);
    const auto damping = raw (ParamIDs::damping);
    const auto lfoRate = raw (ParamIDs::lfoRate);
    const auto lfoDepth = raw (ParamIDs::lfoDepth);
    const auto stereo = raw (ParamIDs::stereo);
    const auto mix = raw (ParamIDs::mix);
    const auto output = raw (ParamIDs::output);

    CombParams p;
    p.pitch = note + fine * 0.01f;
    p.chord = (std::int32_t) chord;
    p.feedback = feedback * 0.01f;
    p.damping = damping * 0.01f;
    p.lfoRate = lfoRate;
    p.lfoDepth = lfoDepth * 0.01f;
    p.stereo = stereo / 360.0f;
    p.mix = mix * 0.01f;
    p.outputDb = output;
    return p;
}

void VantrelVorlProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) VORL_NONBLOCKING
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() < 2)
        return;

    const auto params = readParameters();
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
        blockLfoPhase = std::fmod ((double) lfoRateHz * juce::MathConstants<double>::twoPi * numSamples / currentSampleRate
                                       + blockLfoPhase,
                                   juce::MathConstants<double>::twoPi);
        displayLfoPhase.store ((float) blockLfoPhase);
    }

    levelLeftDb.store (juce::Decibels::gainToDecibels (buffer.getMagnitude (0, 0, numSamples)));
    levelRightDb.store (juce::Decibels::gainToDecibels (buffer.getMagnitude (1, 0, numSamples)));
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

namespace
{
    // No state of ours nests deeper than PARAMETERS > PARAM; the limit leaves room for a future
    // layout. The XML parser recurses once per level, so a crafted or corrupted project nesting
    // hundreds of thousands of elements would overflow the stack of whichever host thread restores it.
    constexpr int deepestStateNesting = 16;

    // The XML text of a state blob as the framework's envelope reader takes it: after the magic and
    // the length field, as many bytes as the length says and the blob holds.
    std::string_view stateText (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8)
            return {};

        const auto* bytes = static_cast<const char*> (data);
        const auto declared = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        return { bytes + 8, (size_t) juce::jmin (sizeInBytes - 8, juce::jmax (declared, 0)) };
    }

    // The framework's XML parser reads a malformed UTF-8 sequence at the end of the text past the
    // end of its buffer. Every state we write is valid UTF-8, so anything else is refused unread.
    bool isValidUtf8 (std::string_view text)
    {
        return juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size());
    }

    // Whether the XML text opens elements more than `limit` deep. A quick scan of tags, not a
    // parse: "</" closes an element, "/>" ends an empty one, and comments, CDATA, declarations and
    // processing instructions are skipped whole.
    bool nestsDeeperThan (std::string_view text, int limit)
    {
        // Moves past the next `end`, or to the end of the text.
        auto skipPast = [&text] (size_t from, std::string_view end)
        {
            const auto found = text.find (end, from);
            return found == std::string_view::npos ? text.size() : found + end.size();
        };

        int depth = 0;

        for (size_t i = text.find ('<'); i < text.size(); i = text.find ('<', i))
        {
            const auto rest = text.substr (i);

            if (rest.rfind ("<!--", 0) == 0)
                i = skipPast (i + 4, "-->");
            else if (rest.rfind ("<![CDATA[", 0) == 0)
                i = skipPast (i + 9, "]]>");
            else if (rest.rfind ("<?", 0) == 0)
                i = skipPast (i + 2, "?>");
            else if (rest.rfind ("<!", 0) == 0)
                i = skipPast (i + 2, ">");
            else if (rest.rfind ("</", 0) == 0)
            {
                --depth;
                i = skipPast (i + 2, ">");
            }
            else
            {
                // An element opens; find the end of its tag, minding quoted attribute values.
                auto j = i + 1;
                for (char quote = 0; j < text.size() && (quote != 0 || text[j] != '>'); ++j)
                {
                    if (quote != 0)
                        quote = text[j] == quote ? 0 : quote;
                    else if (text[j] == '"' || text[j] == '\'')
                        quote = text[j];
                }

                const auto empty = j < text.size() && text[j - 1] == '/';

                if (! empty && ++depth > limit)
                    return true;

                i = j;
            }
        }

        return false;
    }
}

void VantrelVorlProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = stateText (data, sizeInBytes);

    if (! isValidUtf8 (text) || nestsDeeperThan (text, deepestStateNesting))
        return;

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
