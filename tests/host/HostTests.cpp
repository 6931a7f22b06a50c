// The built bundle, loaded through JUCE's VST 3 hosting exactly as a DAW loads it.

#include "PluginHost.h"
#include "support/HostedParams.h"
#include "support/StateBlob.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto loaded = vorl::loadBundle (vorl::defaultBundle(), 48000.0, 512, error);
        if (loaded.instance == nullptr)
            ADD_FAILURE() << "could not load " << vorl::defaultBundle().getFullPathName() << ": " << error;
        return std::move (loaded.instance);
    }

    juce::AudioProcessorParameter& param (juce::AudioPluginInstance& p, const juce::String& id)
    {
        auto* result = vorl::findParameter (p, id);
        if (result == nullptr)
            throw std::runtime_error ("host sees no parameter " + id.toStdString());
        return *result;
    }

    // The host's view of a raw value: the parameter's own text.
    juce::String text (juce::AudioPluginInstance& p, const juce::String& id) { return param (p, id).getCurrentValueAsText(); }

    void setText (juce::AudioPluginInstance& p, const juce::String& id, const juce::String& value)
    {
        auto& prm = param (p, id);
        prm.setValueNotifyingHost (prm.getValueForText (value));
    }

    std::map<juce::String, juce::String> texts (juce::AudioPluginInstance& p)
    {
        std::map<juce::String, juce::String> result;
        for (const auto& entry : vorl::parameterNames())
            result[entry.id] = text (p, entry.id);
        return result;
    }

    juce::MemoryBlock save (juce::AudioPluginInstance& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    }

    void restore (juce::AudioPluginInstance& p, const juce::MemoryBlock& blob)
    {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // A hosted VST 3 plug-in's state, as JUCE's hosting stores it, wraps the component's own chunk
    // (the plug-in's blob) in base64. These two reach inside to read or replace that chunk.
    juce::MemoryBlock componentChunk (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock chunk;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                chunk.fromBase64Encoding (component->getAllSubText());
        return chunk;
    }

    juce::MemoryBlock withComponentChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock result;
        if (xml == nullptr)
            return result;
        xml->deleteAllChildElementsWithTagName ("IComponent");
        xml->createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }
}

TEST (Host, SeesTheIdentityBusesAndTail)
{
    juce::String error;
    auto loaded = vorl::loadBundle (vorl::defaultBundle(), 48000.0, 512, error);
    ASSERT_NE (loaded.instance, nullptr) << error;
    const auto& d = loaded.description;

    EXPECT_EQ (d.name, "Vantrel Vorl");
    EXPECT_EQ (d.manufacturerName, "Vantrel");
    EXPECT_EQ (d.version, VORL_VERSION);
    EXPECT_EQ (d.category, "Fx");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);

    auto& p = *loaded.instance;
    EXPECT_GT (p.getTailLengthSeconds(), 2.0); // what it covers: Host.TheTailCoversTheLongestRinging
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    // The plug-in has one program, "Default". The wrapper publishes it in a program list, but adds
    // the program-change parameter only for more than one program, and JUCE's hosting finds
    // programs through that parameter, so this host lists none.
    EXPECT_EQ (p.getNumPrograms(), 0);

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST (Host, SeesTenParametersThenBypass)
{
    auto p = load();
    ASSERT_NE (p, nullptr);

    struct Expected
    {
        const char* name;
        const char* unit;
        const char* text;
        float normalised;
    };
    const Expected expected[] = {
        { "Note", "", "A3", 33.0f / 72.0f }, { "Fine", "ct", "0", 0.5f },
        { "Chord", "", "UNISONO", 0.0f },    { "Feedback", "%", "85", 184.0f / 198.0f },
        { "Damping", "%", "30", 0.3f },      { "LFO Rate", "Hz", "0.40", 0.3186f },
        { "LFO Depth", "%", "0", 0.0f },     { "Stereo", "deg", "90", 0.5f },
        { "Mix", "%", "60", 0.6f },          { "Output", "dB", "0.0", 24.0f / 36.0f },
    };

    const auto& params = p->getParameters();
    ASSERT_EQ (params.size(), 11);
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (params[i]->getName (100), expected[i].name);
        EXPECT_EQ (params[i]->getLabel(), expected[i].unit);
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expected[i].text);
        EXPECT_NEAR (params[i]->getDefaultValue(), expected[i].normalised, 1.0e-4);
        EXPECT_TRUE (params[i]->isAutomatable());
    }

    EXPECT_EQ (params[10]->getName (100), "Bypass");
    EXPECT_EQ (params[10], p->getBypassParameter());

    // Text typed into the host goes through the plug-in's own conversions.
    setText (*p, "note", "61");
    EXPECT_EQ (text (*p, "note"), "C#4");
    setText (*p, "note", "Db2");
    EXPECT_EQ (text (*p, "note"), "C#2");
    setText (*p, "note", "no note");
    EXPECT_EQ (text (*p, "note"), "C#2");
    setText (*p, "feedback", "150");
    EXPECT_EQ (text (*p, "feedback"), "99");
    setText (*p, "chord", "MAYOR");
    EXPECT_EQ (text (*p, "chord"), "MAYOR");
    setText (*p, "output", "-6.54");
    EXPECT_EQ (text (*p, "output"), "-6.5");
}

TEST (Host, AcceptsOnlyStereoInStereoOut)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    using Set = juce::AudioChannelSet;

    const std::tuple<Set, Set, bool> cases[] = {
        { Set::mono(), Set::mono(), false },    { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },  { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::stereo(), true },
    };
    for (const auto& [in, out, accepted] : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_EQ (p->setBusesLayout (layout), accepted) << in.getDescription() << " -> " << out.getDescription();
        EXPECT_EQ (p->getBus (false, 0)->getCurrentLayout(), Set::stereo());
    }
}

TEST (Host, StateSavedThroughTheHostRestoresIntoASecondInstance)
{
    auto a = load();
    auto b = load();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    const std::pair<const char*, const char*> settings[] = {
        { "note", "64" },     { "fine", "-17" },    { "chord", "SEPTIMA" }, { "feedback", "-40" }, { "damping", "71" },
        { "lfoRate", "2.5" }, { "lfoDepth", "33" }, { "stereo", "180" },    { "mix", "100" },      { "output", "-6" },
    };
    for (auto [id, value] : settings)
        setText (*a, id, value);

    const auto state = save (*a);
    restore (*b, state);
    EXPECT_EQ (texts (*b), texts (*a));
    EXPECT_EQ (text (*b, "chord"), "SEPTIMA");
    EXPECT_EQ (text (*b, "output"), "-6.0");

    // The component chunk inside the host's state is the plug-in's own blob.
    const auto chunk = componentChunk (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getChildByAttribute ("id", "note")->getDoubleAttribute ("value"), 64.0);
}

// Malformed chunks, among them two that hung the framework's XML parser for good on either framework
// (one not well-formed, one well-formed: a processing instruction followed by text). Restored through
// the host each returns (a hang fails the run) and nothing changes, the next save included.
TEST (Host, MalformedChunksLeaveEveryValueAlone)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    setText (*p, "note", "70");
    setText (*p, "output", "-3");
    const auto good = save (*p);
    const auto before = texts (*p);
    const auto chunkBefore = componentChunk (good);
    ASSERT_EQ (stateContent (chunkBefore).size(), 11u);

    juce::MemoryBlock noise (300);
    juce::Random (3).fillBitsRandomly (noise.getData(), noise.getSize());

    const std::pair<const char*, juce::MemoryBlock> chunks[] = {
        { "empty", {} },
        { "not XML", makeStateBlob ("not xml at all") },
        { "zero length field", makeStateBlob ("<PARAMETERS><PARAM id=\"note\" value=\"30\"", 0) },
        { "noise", noise },
        { "processing instruction without a target", makeStateBlob ("<PARAMETERS><?\?>></PARAMETERS>") },
        { "processing instruction, then text", makeStateBlob ("<PARAMETERS><?x?>text</PARAMETERS>") },
    };
    for (const auto& [what, chunk] : chunks)
    {
        {
            Watchdog watchdog (std::string ("restoring a chunk through the host: ") + what);
            restore (*p, withComponentChunk (good, chunk));
        }
        EXPECT_EQ (texts (*p), before) << what;
        EXPECT_EQ (stateContent (componentChunk (save (*p))), stateContent (chunkBefore)) << what;
    }

    restore (*p, noise);
    EXPECT_EQ (texts (*p), before);
}

TEST (Host, AStateWithoutAParameterKeepsItsValueAndSavesComplete)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    setText (*p, "output", "-6");
    const auto hostState = save (*p);

    restore (*p, withComponentChunk (hostState, makeStateBlob ("<PARAMETERS><PARAM id=\"feedback\" value=\"150\"/>"
                                                               "<PARAM id=\"note\" value=\"48\"/></PARAMETERS>")));
    EXPECT_EQ (text (*p, "output"), "-6.0");
    EXPECT_EQ (text (*p, "feedback"), "99");
    EXPECT_EQ (text (*p, "note"), "C3");

    const auto chunk = componentChunk (save (*p));
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 10);
    for (auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasAttribute ("value")) << child->getStringAttribute ("id");
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "output")->getDoubleAttribute ("value"), -6.0);
}

// A host keeps a plug-in running, and renders a track's end, for as long as the plug-in says it can
// ring. At the settings that ring longest (the lowest root, no damping, either feedback sign at its
// largest, full mix, the output gain at its top) a full-scale sine at the comb's pitch, held until
// it has filled the loop, leaves the output above -60 dBFS within that tail but for no less than
// half of it. After an impulse the output's level (RMS over 50 ms windows, both channels) falls
// 60 dB below its loudest window within the tail, there under the LFO's full swing at its slowest
// (the right channel at the bottom of it) and at other settings.
TEST (Host, TheTailCoversTheLongestRinging)
{
    using Settings = std::vector<std::pair<juce::String, juce::String>>;
    auto with = [] (Settings s, std::initializer_list<std::pair<juce::String, juce::String>> more)
    {
        s.insert (s.end(), more);
        return s;
    };
    const Settings lowest { { "note", "24" }, { "fine", "-50" }, { "damping", "0" }, { "mix", "100" } };
    const auto swept = with (lowest, { { "lfoDepth", "100" }, { "lfoRate", "0.02" }, { "stereo", "180" } });
    const auto loudest = with (lowest, { { "output", "12" } });

    // The lowest comb (note 23.5) rings at its own frequency with positive feedback and at half of
    // it with negative feedback.
    const auto combHz = 440.0 * std::pow (2.0, (23.5 - 69.0) / 12.0);

    struct Case
    {
        const char* name;
        Settings settings;
        double sineHz; // the sustained sine's frequency, or 0 for an impulse
    };
    const Case cases[] = {
        { "sustained, lowest root, feedback +99 %, output +12 dB", with (loudest, { { "feedback", "99" } }), combHz },
        { "sustained, lowest root, feedback -99 %, output +12 dB", with (loudest, { { "feedback", "-99" } }), combHz / 2.0 },
        { "impulse, lowest root under the LFO, feedback +99 %", with (swept, { { "feedback", "99" } }), 0.0 },
        { "impulse, lowest root under the LFO, feedback -99 %", with (swept, { { "feedback", "-99" } }), 0.0 },
        { "impulse, the defaults", {}, 0.0 },
        { "impulse, A2 MENOR, feedback 95 %, no damping",
          { { "note", "45" }, { "chord", "MENOR" }, { "feedback", "95" }, { "damping", "0" } },
          0.0 },
        { "impulse, OCTAVAS, feedback -99 %, full damping", { { "chord", "OCTAVAS" }, { "feedback", "-99" }, { "damping", "100" } }, 0.0 },
        { "impulse, C7 SEPTIMA, feedback 99 %, LFO at 10 Hz",
          { { "note", "96" }, { "chord", "SEPTIMA" }, { "feedback", "99" }, { "lfoRate", "10" }, { "lfoDepth", "100" } },
          0.0 },
    };

    const double rate = 48000.0;
    const int blockSize = 512, window = 2400; // 50 ms
    const int hold = 200 * window;            // 10 s of sine: three of the loop's time constants at 99 %

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        for (const auto& [id, value] : c.settings)
            setText (*plugin, id, value);

        const auto tail = plugin->getTailLengthSeconds();
        plugin->setPlayConfigDetails (2, 2, rate, blockSize);
        plugin->prepareToPlay (rate, blockSize);

        // The input, then silence for the tail and two seconds more, as 50 ms mean squares and peaks.
        const auto sustained = c.sineHz > 0.0;
        const auto inputEnd = sustained ? hold : 1;
        const auto windows = (int) ((inputEnd + (tail + 2.0) * rate) / window) + 1;
        std::vector<double> energy ((size_t) windows, 0.0), peak ((size_t) windows, 0.0);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int pos = 0; pos < windows * window; pos += blockSize)
        {
            buffer.clear();
            for (int i = 0; i < blockSize && pos + i < inputEnd; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i,
                                      sustained ? (float) std::sin (juce::MathConstants<double>::twoPi * c.sineHz * (pos + i) / rate)
                                                : 1.0f);
            plugin->processBlock (buffer, midi);

            for (int i = 0; i < blockSize && pos + i < windows * window; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto v = (double) buffer.getSample (ch, i);
                    const auto w = (size_t) ((pos + i) / window);
                    energy[w] += v * v;
                    peak[w] = std::max (peak[w], std::abs (v));
                }
        }

        // How long the ringing lasts: after the sine, until the output's peak has fallen below
        // -60 dBFS for good; after an impulse, until the level has fallen 60 dB below its loudest
        // window (-60 dB in level is 1e-6 in energy).
        double needed = 0.0;
        if (sustained)
        {
            // The sine filled the loop: when it stops the output is at +12 dBFS, the tanh's ceiling
            // times the output gain.
            EXPECT_GT (peak[(size_t) (hold / window - 1)], 3.9);
            int last = hold / window - 1;
            for (int w = last; w < windows; ++w)
                if (peak[(size_t) w] > 1.0e-3)
                    last = w;
            needed = (double) ((last + 1) * window - hold) / rate;
        }
        else
        {
            const auto top = std::max_element (energy.begin(), energy.end());
            auto last = top;
            for (auto w = top; w != energy.end(); ++w)
                if (*w > *top * 1.0e-6)
                    last = w;
            needed = (double) (last - energy.begin() + 1) * window / rate;
        }

        std::cout << "[ tail     ] " << c.name << ": rings for " << needed << " s; reported tail " << tail << " s" << std::endl;
        EXPECT_LE (needed, tail);
        if (sustained)
        {
            EXPECT_LE (tail, 2.0 * needed);
        }
    }
}

// What a DAW hears: the bundle's output, block by block with automation between blocks, against
// the plain engine given the settings the host asked for.
TEST (Host, ProcessesLikeThePlainEngineSampleForSample)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const double rate = 48000.0;
    const int blockSize = 480;
    plugin->setPlayConfigDetails (2, 2, rate, blockSize);
    plugin->prepareToPlay (rate, blockSize);

    reference::Engine plain;
    plain.prepare (rate);

    const std::vector<std::vector<std::pair<juce::String, juce::String>>> automation = {
        { { "note", "A2" },
          { "chord", "MENOR" },
          { "feedback", "88" },
          { "damping", "35" },
          { "lfoRate", "0.25" },
          { "lfoDepth", "30" },
          { "stereo", "120" },
          { "mix", "55" },
          { "output", "-3" } },
        { { "note", "61" }, { "fine", "25" }, { "chord", "SEPTIMA" }, { "feedback", "-70" } },
        { { "chord", "OCTAVAS" }, { "lfoDepth", "100" }, { "lfoRate", "6" }, { "damping", "90" } },
    };

    juce::Random rng (77);
    juce::MidiBuffer midi;
    float loudest = 0.0f;

    for (int block = 0; block < 60; ++block)
    {
        if (block % 20 == 0)
            for (const auto& [id, value] : automation[(size_t) block / 20])
                setText (*plugin, id, value);

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, (rng.nextFloat() - 0.5f) * (i < 40 ? 1.0f : 0.05f));

        auto expected = buffer;
        plugin->processBlock (buffer, midi);
        plain.process (expected.getWritePointer (0), expected.getWritePointer (1), blockSize, referenceParamsFrom (*plugin));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_NEAR (buffer.getSample (c, i), expected.getSample (c, i), 1.0e-6f)
                    << "block " << block << ", channel " << c << ", sample " << i;
                loudest = std::max (loudest, std::abs (buffer.getSample (c, i)));
            }
    }

    EXPECT_EQ (text (*plugin, "chord"), "OCTAVAS");
    EXPECT_EQ (referenceParamsFrom (*plugin).chord, 6);
    EXPECT_FLOAT_EQ (referenceParamsFrom (*plugin).pitch, 61.25f);
    EXPECT_GT (loudest, 0.01f);
    plugin->releaseResources();
}

// What a host can send that the framework would take as NaN, and a project nesting XML deep enough
// to overflow the parser's recursion: the plug-in keeps finite values and survives.
TEST (Host, NonFiniteValuesAndDeeplyNestedStatesAreHarmless)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    setText (*p, "feedback", "-40");
    setText (*p, "output", "-6");

    // A normalised NaN from the host, and "nan" typed into the host's text entry: the default.
    param (*p, "feedback").setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (text (*p, "feedback"), "85");
    setText (*p, "output", "nan");
    EXPECT_EQ (text (*p, "output"), "0.0");
    setText (*p, "mix", "-inf");
    EXPECT_EQ (text (*p, "mix"), "60");

    // A project holding value="nan": the default, and the next save is finite again.
    setText (*p, "damping", "10");
    const auto good = save (*p);
    auto chunk = componentChunk (good);
    auto xml = blobText (chunk).replace ("id=\"damping\" value=\"10.0\"", "id=\"damping\" value=\"nan\"");
    ASSERT_TRUE (xml.contains ("value=\"nan\""));
    restore (*p, withComponentChunk (good, makeStateBlob (xml)));
    EXPECT_EQ (text (*p, "damping"), "30");
    EXPECT_FALSE (blobText (componentChunk (save (*p))).containsIgnoreCase ("nan"));

    // 200 000 nested elements inside a PARAM: refused before parsing, nothing changes.
    setText (*p, "feedback", "12");
    const auto before = texts (*p);
    // Made in one pass: appending 400 000 times measures the string's length each time.
    const auto deep = juce::String::repeatedString ("<a>", 200000) + juce::String::repeatedString ("</a>", 200000);
    const auto nested = blobText (componentChunk (save (*p))).replaceFirstOccurrenceOf ("/>", ">" + deep + "</PARAM>");
    restore (*p, withComponentChunk (save (*p), makeStateBlob (nested)));
    EXPECT_EQ (texts (*p), before);
}
