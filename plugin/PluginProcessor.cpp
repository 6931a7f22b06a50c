#include "plugin/PluginProcessor.h"
#include "plugin/Parameters.h"
#include "ui/PluginEditor.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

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
// The one program carries a name: a VST 3 host lists it, and an unnamed program fails the SDK's
// own conformance check.
const juce::String VantrelVorlProcessor::getProgramName (int) { return "Default"; }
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

    // Whether the text is strict UTF-8: no stray continuation bytes, no sequence cut short, no
    // overlong forms, no surrogates, nothing above U+10FFFF. The framework's XML parser reads a
    // malformed sequence at the end of the text past the end of its buffer, and decodes overlong
    // forms into other characters than it writes back. Every state we write is UTF-8.
    bool isValidUtf8 (std::string_view text)
    {
        const auto n = text.size();

        for (size_t i = 0; i < n;)
        {
            const auto b = (unsigned char) text[i];

            if (b < 0x80)
            {
                ++i;
                continue;
            }

            size_t extra = 0;
            unsigned char low = 0x80, high = 0xbf; // the allowed range of the second byte

            if (b >= 0xc2 && b <= 0xdf)        extra = 1;
            else if (b == 0xe0)                { extra = 2; low = 0xa0; }
            else if (b >= 0xe1 && b <= 0xec)   extra = 2;
            else if (b == 0xed)                { extra = 2; high = 0x9f; }
            else if (b >= 0xee && b <= 0xef)   extra = 2;
            else if (b == 0xf0)                { extra = 3; low = 0x90; }
            else if (b >= 0xf1 && b <= 0xf3)   extra = 3;
            else if (b == 0xf4)                { extra = 3; high = 0x8f; }
            else                               return false;

            if (i + extra >= n)
                return false;

            const auto second = (unsigned char) text[i + 1];
            if (second < low || second > high)
                return false;

            for (size_t k = 2; k <= extra; ++k)
                if (((unsigned char) text[i + k] & 0xc0) != 0x80)
                    return false;

            i += extra + 1;
        }

        return true;
    }

    bool isNameChar (char c)
    {
        return juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) (unsigned char) c) || c == '_' || c == '-'
            || c == '.' || c == ':' || (unsigned char) c >= 0x80;
    }

    bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Whether an '&' at `at` starts a well-formed reference: &amp; &lt; &gt; &quot; &apos; &#123;
    // or &#x1F;. The framework's parser reads a malformed one up to the next ';' it finds,
    // swallowing whatever markup lies between.
    bool isWellFormedReference (std::string_view text, size_t at)
    {
        const auto end = text.find (';', at);
        if (end == std::string_view::npos || end - at > 10)
            return false;

        const auto name = text.substr (at + 1, end - at - 1);
        if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
            return true;

        if (name.size() < 2 || name[0] != '#')
            return false;

        const auto hex = name[1] == 'x' || name[1] == 'X';
        const auto digits = name.substr (hex ? 2 : 1);
        if (digits.empty())
            return false;

        for (auto c : digits)
            if (! (c >= '0' && c <= '9') && ! (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))))
                return false;

        return true;
    }

    // Whether every '&' in a stretch of text or an attribute value starts a well-formed reference.
    bool referencesAreWellFormed (std::string_view text, size_t from, size_t to)
    {
        for (auto at = text.find ('&', from); at < to; at = text.find ('&', at + 1))
            if (! isWellFormedReference (text, at))
                return false;

        return true;
    }

    // Whether the XML text is a well-formed document of the plain kind our states are, checked
    // before the framework's parser sees it: the parser recurses once per nesting level (a crafted
    // project nesting 200 000 elements overflows the stack of whichever host thread restores it),
    // spins forever on some malformed tags, and the parameter tree reads an element that names an
    // attribute twice inconsistently. Elements nest at most `maxDepth` deep (ours nest two), tags
    // are `<name attr="value" ...>`, `</name>` or `<name .../>` with matching names and no repeated
    // attribute, and every '&' starts a well-formed reference; comments, CDATA, processing
    // instructions and declarations are skipped whole.
    // What follows the root element is left to the parser, as before.
    bool isPlainWellFormedXml (std::string_view text, int maxDepth)
    {
        size_t i = 0;
        const auto n = text.size();
        std::vector<std::string_view> open;

        auto skipPast = [&] (std::string_view end)
        {
            const auto found = text.find (end, i);
            i = found == std::string_view::npos ? n : found + end.size();
            return found != std::string_view::npos;
        };

        auto readName = [&]
        {
            const auto start = i;
            while (i < n && isNameChar (text[i]))
                ++i;
            return text.substr (start, i - start);
        };

        auto skipSpaces = [&] { while (i < n && isSpace (text[i])) ++i; };

        while (i < n && text[i] != 0)
        {
            if (text[i] != '<')
            {
                // Text: only whitespace outside the root element.
                if (open.empty() && ! isSpace (text[i]))
                    return false;
                if (text[i] == '&' && ! isWellFormedReference (text, i))
                    return false;
                ++i;
                continue;
            }

            const auto rest = text.substr (i);

            if (rest.rfind ("<!--", 0) == 0)
            {
                i += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (rest.rfind ("<![CDATA[", 0) == 0)
            {
                i += 9;
                if (open.empty() || ! skipPast ("]]>"))
                    return false;
            }
            else if (rest.rfind ("<?", 0) == 0)
            {
                i += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else if (rest.rfind ("<!", 0) == 0)
            {
                i += 2;
                if (! open.empty() || ! skipPast (">"))
                    return false;
            }
            else if (rest.rfind ("</", 0) == 0)
            {
                i += 2;
                const auto name = readName();
                skipSpaces();
                if (open.empty() || name != open.back() || i >= n || text[i] != '>')
                    return false;
                ++i;
                open.pop_back();
                if (open.empty())
                    return true;
            }
            else
            {
                ++i;
                const auto name = readName();
                if (name.empty())
                    return false;

                std::vector<std::string_view> attributes;

                for (;;)
                {
                    skipSpaces();

                    if (i + 1 < n && text[i] == '/' && text[i + 1] == '>')
                    {
                        i += 2;
                        break;
                    }

                    if (i < n && text[i] == '>')
                    {
                        ++i;
                        open.push_back (name);
                        if ((int) open.size() > maxDepth)
                            return false;
                        break;
                    }

                    const auto attribute = readName();
                    if (attribute.empty())
                        return false;
                    for (auto a : attributes)
                        if (a == attribute)
                            return false;
                    attributes.push_back (attribute);

                    skipSpaces();
                    if (i >= n || text[i] != '=')
                        return false;
                    ++i;
                    skipSpaces();
                    if (i >= n || (text[i] != '"' && text[i] != '\''))
                        return false;
                    const auto quote = text[i++];
                    const auto close = text.find (quote, i);
                    if (close == std::string_view::npos || ! referencesAreWellFormed (text, i, close))
                        return false;
                    i = close + 1;
                }

                if (open.empty())
                    return true; // an empty root element
            }
        }

        return false; // no root element, or one left open
    }
}

namespace
{
    double leadingNumber (const std::string& text)
    {
        auto* first = text.data();
        auto* last = text.data() + text.size();

        while (first != last && isSpace (*first))
            ++first;

        if (first != last && *first == '+')
            ++first;

        double value = 0.0;
        const auto result = std::from_chars (first, last, value);
        // A number too large or too small for a double is no usable value: the parameter's default.
        if (result.ec == std::errc::result_out_of_range)
            return std::numeric_limits<double>::quiet_NaN();

        return result.ec == std::errc() ? value : 0.0;
    }
}

void VantrelVorlProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = stateText (data, sizeInBytes);

    if (! isValidUtf8 (text) || ! isPlainWellFormedXml (text, deepestStateNesting))
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    // One pass over our parameters makes the tree safe and complete before it is handed over:
    // - A value is read as the leading decimal number of its text (0 when there is none), as the
    //   parameter tree would read it, but without the framework's number parser, whose exponent
    //   overflows a signed integer on text like "1e9999999999" (found by fuzzing), and whatever the
    //   host's locale. A value that is not a finite number counts as missing: the default.
    // - The parameter tree resets a parameter whose child is missing to its default and then saves
    //   that child without a value. A state that lacks a parameter (an older or hand-edited
    //   project) must leave it where it is and come out complete, so the missing child is added
    //   with the current value.
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        if (auto child = state.getChildWithProperty ("id", ranged->paramID); child.isValid())
        {
            if (const auto& value = child.getProperty ("value"); value.isString())
            {
                const auto number = leadingNumber (value.toString().toStdString());
                child.setProperty ("value", std::isfinite (number) ? number : (double) ranged->convertFrom0to1 (ranged->getDefaultValue()),
                                   nullptr);
            }
        }
        else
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

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VantrelVorlProcessor();
}
