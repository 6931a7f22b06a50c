#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "plugin/StateReader.h"
#include "support/StateBlob.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace
{
    using Values = std::map<juce::String, float>;

    Values values (VantrelVorlProcessor& p)
    {
        Values v;
        for (const auto* id : { "note", "fine", "chord", "feedback", "damping", "lfoRate", "lfoDepth", "stereo", "mix", "output" })
            v[id] = p.apvts.getRawParameterValue (id)->load();
        return v;
    }

    void setRaw (VantrelVorlProcessor& p, const juce::String& id, float value)
    {
        auto* prm = p.apvts.getParameter (id);
        prm->setValueNotifyingHost (prm->convertTo0to1 (value));
    }

    // A non-default setting, so that restores which change nothing are told apart from ones that reset.
    void moveAwayFromDefaults (VantrelVorlProcessor& p)
    {
        setRaw (p, ParamIDs::note, 64);
        setRaw (p, ParamIDs::fine, -17);
        setRaw (p, ParamIDs::chord, 5);
        setRaw (p, ParamIDs::feedback, -40);
        setRaw (p, ParamIDs::damping, 71);
        setRaw (p, ParamIDs::lfoRate, 2.5f);
        setRaw (p, ParamIDs::lfoDepth, 33);
        setRaw (p, ParamIDs::stereo, 180);
        setRaw (p, ParamIDs::mix, 100);
        setRaw (p, ParamIDs::output, -6.0f);
    }

    juce::MemoryBlock save (VantrelVorlProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    }

    void restore (VantrelVorlProcessor& p, const juce::MemoryBlock& blob) { p.setStateInformation (blob.getData(), (int) blob.getSize()); }
}

TEST (State, FreshBlobHasTheEnvelopeAndTenDefaultChildren)
{
    VantrelVorlProcessor p;
    const auto blob = save (p);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());

    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length + 9, blob.getSize());
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = blobText (blob);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_EQ ((juce::uint32) text.getNumBytesAsUTF8(), length);

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getNumChildElements(), 10);

    const Values defaults { { "note", 57.0f },   { "fine", 0.0f },     { "chord", 0.0f },   { "feedback", 85.0f }, { "damping", 30.0f },
                            { "lfoRate", 0.4f }, { "lfoDepth", 0.0f }, { "stereo", 90.0f }, { "mix", 60.0f },      { "output", 0.0f } };
    Values seen;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        seen[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value", -1000.0);
    }
    EXPECT_EQ (seen, defaults);

    // What the audio thread reads is the same exact default (not 30.0000019 for a damping of 30).
    Values raw;
    for (const auto& [id, value] : defaults)
        raw[id] = p.apvts.getRawParameterValue (id)->load();
    EXPECT_EQ (raw, defaults);
}

TEST (State, RoundTripReproducesEveryValue)
{
    VantrelVorlProcessor a, b;
    moveAwayFromDefaults (a);
    restore (b, save (a));
    EXPECT_EQ (values (b), values (a));
    EXPECT_EQ (values (b)["output"], -6.0f);
}

TEST (State, MalformedBlobsChangeNothing)
{
    const auto good = blobText (
        []
        {
            VantrelVorlProcessor p;
            return save (p);
        }());

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };

    juce::MemoryBlock wrongMagic = makeStateBlob (good);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    juce::MemoryBlock eightBytes = makeStateBlob (good);
    eightBytes.setSize (8);

    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", eightBytes },
        { "wrong magic", wrongMagic },
        { "zero length", makeStateBlob (good, 0) },
        { "negative length", makeStateBlob (good, -5) },
        { "not xml", makeStateBlob ("this is not a state") },
        { "truncated xml", makeStateBlob (good.substring (0, good.length() / 2)) },
        { "random bytes",
          []
          {
              juce::MemoryBlock m (200);
              juce::Random r (7);
              r.fillBitsRandomly (m.getData(), m.getSize());
              return m;
          }() },
    };

    for (const auto& c : cases)
    {
        VantrelVorlProcessor p;
        moveAwayFromDefaults (p);
        const auto before = values (p);
        restore (p, c.blob);
        EXPECT_EQ (values (p), before) << c.what;
    }
}

TEST (State, PartialForeignAndOversizedStatesFollowTheRestoreRules)
{
    // A length field larger than the data uses the data that is there.
    {
        VantrelVorlProcessor p;
        restore (p, makeStateBlob ("<PARAMETERS><PARAM id=\"note\" value=\"70\"/></PARAMETERS>", 100000, false));
        EXPECT_EQ (values (p)["note"], 70.0f);
    }

    // Another root tag still restores the known children and is written back as it came.
    {
        VantrelVorlProcessor p;
        restore (p, makeStateBlob ("<OLDSTATE><PARAM id=\"chord\" value=\"3\"/><PARAM id=\"nosuch\" value=\"1\"/>"
                                   "<EXTRA keep=\"yes\"/></OLDSTATE>"));
        EXPECT_EQ (values (p)["chord"], 3.0f);
        auto xml = juce::parseXML (blobText (save (p)));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "OLDSTATE");
        EXPECT_NE (xml->getChildByName ("EXTRA"), nullptr);
        EXPECT_NE (xml->getChildByAttribute ("id", "nosuch"), nullptr);
    }

    // Out-of-range values are limited and snapped.
    {
        VantrelVorlProcessor p;
        restore (p, makeStateBlob ("<PARAMETERS><PARAM id=\"feedback\" value=\"150\"/>"
                                   "<PARAM id=\"output\" value=\"-6.54\"/><PARAM id=\"chord\" value=\"12\"/></PARAMETERS>"));
        EXPECT_EQ (values (p)["feedback"], 99.0f);
        EXPECT_NEAR (values (p)["output"], -6.5f, 1.0e-5);
        EXPECT_EQ (values (p)["chord"], 6.0f);
    }
}

TEST (State, MissingParametersKeepTheirValuesAndTheNextSaveIsComplete)
{
    VantrelVorlProcessor p;
    moveAwayFromDefaults (p);
    auto before = values (p);

    restore (p, makeStateBlob ("<PARAMETERS><PARAM id=\"feedback\" value=\"12\"/></PARAMETERS>"));

    before["feedback"] = 12.0f;
    EXPECT_EQ (values (p), before);

    auto xml = juce::parseXML (blobText (save (p)));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 10);
    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        ASSERT_TRUE (child->hasAttribute ("value")) << id;
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), before[id]) << id;
    }

    // A child that names a parameter but carries no value gives that parameter its default.
    restore (p, makeStateBlob ("<PARAMETERS><PARAM id=\"mix\"/></PARAMETERS>"));
    EXPECT_EQ (values (p)["mix"], 60.0f);
    EXPECT_EQ (values (p)["output"], -6.0f);
}

TEST (Processor, IdentityBusesProgramsAndTail)
{
    VantrelVorlProcessor p;
    EXPECT_EQ (p.getName(), "Vantrel Vorl");

    // The tail is the longest any setting rings (measured on the audio by the host tests), so it
    // does not follow the present settings, and a host asking at any rate gets the same seconds.
    const auto tail = p.getTailLengthSeconds();
    EXPECT_GT (tail, 2.0);
    for (const auto rate : { 44100.0, 96000.0, 192000.0 })
    {
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (p.getTailLengthSeconds(), tail) << rate;
    }
    p.apvts.getParameter (ParamIDs::feedback)->setValueNotifyingHost (0.5f);
    p.apvts.getParameter (ParamIDs::note)->setValueNotifyingHost (1.0f);
    EXPECT_EQ (p.getTailLengthSeconds(), tail);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());

    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, EditorOpensAtItsDesignSizeThenAtTheSizeItLastHad)
{
    VantrelVorlProcessor p;
    EXPECT_FALSE (p.getEditorSize().has_value());
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 980, 600));
        EXPECT_FALSE (p.getEditorSize().has_value()) << "opening is not resizing";
        editor->setSize (1234, 777);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1234, 777));

    // What the instance remembers keeps to the editor's limits, whatever size it was given.
    editor->setSize (3000, 200);
    EXPECT_TRUE (p.getEditorSize() == (EditorSize::Size { 1600, 540 }));
}

// The size is one attribute of the root, "editorSize", which older versions keep and save again;
// a state's size is never trusted: limited to the editor's limits, or ignored when it is not one.
TEST (State, TheEditorSizeTravelsWithTheStateAndIsNeverTrusted)
{
    VantrelVorlProcessor source;
    moveAwayFromDefaults (source);
    EXPECT_FALSE (blobText (save (source)).contains ("editorSize")) << "nothing is written until there is a size";

    source.setEditorSize ({ 1200, 800 });
    const auto blob = save (source);
    const auto xml = juce::parseXML (blobText (blob));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("editorSize"), "1200x800");
    EXPECT_EQ (xml->getNumAttributes(), 1);

    VantrelVorlProcessor copy;
    restore (copy, blob);
    EXPECT_EQ (values (copy), values (source));
    EXPECT_TRUE (copy.getEditorSize() == (EditorSize::Size { 1200, 800 }));
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (copy.createEditor());
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1200, 800));
    }
    EXPECT_EQ (stateContent (save (copy)), stateContent (blob)) << "saved again as it came";

    struct Case
    {
        const char* attribute;
        std::optional<EditorSize::Size> expected; // nothing: the size the instance had is kept
    };
    const Case cases[] = {
        { "860x540", EditorSize::Size { 860, 540 } },
        { "5000x300", EditorSize::Size { 1600, 540 } },
        { "100x99999999999999999999", EditorSize::Size { 860, 1000 } },
        { "0x0", EditorSize::Size { 860, 540 } },
        { "", std::nullopt },
        { "1200", std::nullopt },
        { "-1200x800", std::nullopt },
        { "1200x800x3", std::nullopt },
        { "1e3x800", std::nullopt },
        { "nanxinf", std::nullopt },
        { " 1200x800", std::nullopt },
        { "1200,5x800", std::nullopt },
        { "\xef\xbc\x91\xef\xbc\x92x800", std::nullopt }, // full-width digits
    };

    for (const auto& c : cases)
    {
        VantrelVorlProcessor p;
        moveAwayFromDefaults (p);
        p.setEditorSize ({ 1111, 666 });
        const auto before = values (p);

        juce::String text ("<PARAMETERS editorSize=\"");
        text << juce::String::fromUTF8 (c.attribute) << "\"><PARAM id=\"mix\" value=\"25\"/></PARAMETERS>";
        restore (p, makeStateBlob (text));

        auto expectedValues = before;
        expectedValues["mix"] = 25.0f;
        EXPECT_EQ (values (p), expectedValues) << c.attribute;
        EXPECT_TRUE (p.getEditorSize() == c.expected.value_or (EditorSize::Size { 1111, 666 })) << c.attribute;
        EXPECT_EQ (juce::parseXML (blobText (save (p)))->getStringAttribute ("editorSize"),
                   juce::String (EditorSize::format (c.expected.value_or (EditorSize::Size { 1111, 666 }))))
            << c.attribute << ": what is saved is the size the instance has";
    }

    // A state without the attribute (every state saved before) leaves the size as it was: a new
    // instance opens at the default, and one whose window was sized keeps it.
    VantrelVorlProcessor fresh, sized;
    sized.setEditorSize ({ 1500, 900 });
    for (auto* p : { &fresh, &sized })
        restore (*p, makeStateBlob ("<PARAMETERS><PARAM id=\"mix\" value=\"25\"/></PARAMETERS>"));
    EXPECT_FALSE (fresh.getEditorSize().has_value());
    EXPECT_TRUE (sized.getEditorSize() == (EditorSize::Size { 1500, 900 }));
}

namespace
{
    // A state of ours with `depth` extra elements nested inside the first PARAM.
    juce::String nestedState (const juce::String& good, int depth)
    {
        // Made in one pass each: appending once per level measures the string's length each time.
        const auto open = juce::String::repeatedString ("<a>", depth), close = juce::String::repeatedString ("</a>", depth);
        const auto firstEnd = good.indexOf ("/>");
        return good.substring (0, firstEnd) + ">" + open + close + "</PARAM>" + good.substring (firstEnd + 2);
    }
}

TEST (State, DeeplyNestedStatesAreRefusedBeforeParsing)
{
    VantrelVorlProcessor source;
    setRaw (source, ParamIDs::feedback, 12.0f);
    const auto good = blobText (save (source));

    // 200 000 levels overflow the stack of the framework's recursive XML parser; 17 are already more
    // than any state of ours has. 14 extra levels inside PARAM (16 in all) are still read.
    for (int depth : { 200000, 20000, 15 })
    {
        VantrelVorlProcessor p;
        moveAwayFromDefaults (p);
        const auto before = values (p);
        restore (p, makeStateBlob (nestedState (good, depth)));
        EXPECT_EQ (values (p), before) << depth;
    }

    VantrelVorlProcessor p;
    restore (p, makeStateBlob (nestedState (good, 14)));
    EXPECT_EQ (p.apvts.getRawParameterValue (ParamIDs::feedback)->load(), 12.0f);

    // Angle brackets inside attribute values, comments and processing instructions do not count as nesting.
    VantrelVorlProcessor q;
    auto withNoise = good.replace (
        "<PARAMETERS",
        "<?vorl <a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>?><!-- <a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a> --><PARAMETERS");
    restore (q, makeStateBlob (withNoise));
    EXPECT_EQ (q.apvts.getRawParameterValue (ParamIDs::feedback)->load(), 12.0f);
}

// No path may leave a float parameter at a non-finite value: a host's normalised value, the
// host's text entry, a restored state, or code assigning it. A non-finite value means the default.
TEST (Parameters, NonFiniteValuesBecomeTheDefaultOnEveryPath)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const juce::StringArray floatIds { "fine", "feedback", "damping", "lfoRate", "lfoDepth", "stereo", "mix", "output" };

    for (const auto& id : floatIds)
    {
        VantrelVorlProcessor p;
        juce::RangedAudioParameter* param = p.apvts.getParameter (id);
        auto* floatParam = dynamic_cast<juce::AudioParameterFloat*> (param);
        ASSERT_NE (floatParam, nullptr);
        const auto defaultRaw = param->convertFrom0to1 (param->getDefaultValue());
        auto raw = [&] { return p.apvts.getRawParameterValue (id)->load(); };
        auto moveAway = [&]
        {
            param->setValueNotifyingHost (0.9f);
            ASSERT_NE (raw(), defaultRaw);
        };

        moveAway();
        param->setValueNotifyingHost (nan);
        EXPECT_EQ (raw(), defaultRaw) << id << ": normalised NaN";
        EXPECT_FALSE (param->getCurrentValueAsText().containsIgnoreCase ("nan")) << id;

        for (const auto* text : { "nan", "NaN", "inf", "-inf" })
        {
            moveAway();
            param->setValueNotifyingHost (param->getValueForText (text));
            EXPECT_EQ (raw(), defaultRaw) << id << ": text " << text;
        }

        for (const auto value : { nan, inf, -inf })
        {
            moveAway();
            *floatParam = value;
            EXPECT_EQ (raw(), defaultRaw) << id << ": assigned " << value;
            EXPECT_EQ (floatParam->get(), defaultRaw) << id;
        }

        for (const auto* stored : { "nan", "inf", "-inf" })
        {
            moveAway();
            // The saved text with this parameter's value replaced.
            auto text = blobText (save (p));
            const auto at = text.indexOf ("id=\"" + id + "\" value=\"") + id.length() + 13;
            text = text.substring (0, at) + stored + text.substring (text.indexOfChar (at, '"'));
            restore (p, makeStateBlob (text));
            EXPECT_EQ (raw(), defaultRaw) << id << ": restored value=" << stored;
            EXPECT_FALSE (blobText (save (p)).containsIgnoreCase ("nan")) << id;
            EXPECT_FALSE (blobText (save (p)).containsIgnoreCase ("inf")) << id;
        }

        // Finite values outside the range are limited to it, not reset.
        param->setValueNotifyingHost (param->getValueForText ("1e9"));
        EXPECT_EQ (raw(), param->getNormalisableRange().end) << id;
    }
}

// Bytes that are not UTF-8 make the framework's XML parser read past the end of its buffer, and a
// repeated attribute confuses the parameter tree (both found by the state fuzzer). No state we write
// has either, so such a state is refused and nothing changes.
TEST (State, StatesThatAreNotUtf8OrNotWellFormedAreRefused)
{
    VantrelVorlProcessor source;
    setRaw (source, ParamIDs::feedback, 12.0f);
    const auto good = save (source);
    const auto text = blobText (good).toStdString();

    auto blobOf = [] (const std::string& bytes)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) bytes.size());
        out.write (bytes.data(), bytes.size());
        return out.getMemoryBlock();
    };

    const auto cut = text.find ("id=\"fine\"");
    const std::string cases[] = {
        text.substr (0, cut) + std::string (120, '\xff') + text.substr (cut), // the fuzzer's find, in short
        text.substr (0, text.size() - 2) + "\xc3",                            // a sequence cut off at the end
        text.substr (0, cut) + "\xe2\x82" + text.substr (cut),                // a sequence missing its last byte
        text.substr (0, cut) + "\x80" + text.substr (cut),                    // a continuation byte out of place
        text.substr (0, cut) + "\xc1\xb2" + text.substr (cut),                // an overlong form
        text.substr (0, cut) + "\xed\xa0\x80" + text.substr (cut),            // a surrogate
        text.substr (0, cut) + "\xf4\x90\x80\x80" + text.substr (cut),        // above U+10FFFF
    };

    for (const auto& bytes : cases)
    {
        VantrelVorlProcessor p;
        moveAwayFromDefaults (p);
        const auto before = values (p);
        restore (p, blobOf (bytes));
        EXPECT_EQ (values (p), before);
    }

    // An attribute named twice is not well-formed XML either (a PARAM with two ids).
    {
        VantrelVorlProcessor p;
        moveAwayFromDefaults (p);
        const auto before = values (p);
        restore (p, blobOf (blobText (good).replace ("id=\"damping\"", "id=\"damping\" id=\"note\"").toStdString()));
        EXPECT_EQ (values (p), before);
    }

    // Valid multi-byte text (a Spanish comment) is still read.
    VantrelVorlProcessor p;
    restore (p, blobOf (text.substr (0, cut) + " " + text.substr (cut) + "<!-- afinaci\xc3\xb3n \xe2\x82\xac \xf0\x9f\x8e\xb5 -->"));
    EXPECT_EQ (p.apvts.getRawParameterValue (ParamIDs::feedback)->load(), 12.0f);
}

// Malformed tags that make the framework's XML parser loop forever (found by the state fuzzer) are
// refused before it sees them; a state that restores must not hang the host.
TEST (State, MalformedTagsAreRefusedWithoutHanging)
{
    const char* texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PAR=xchord\" vad=v<?xml version=\"1\". encoding=\"UTF-8\"?>!<PA0\"output\" valueS>",
        "<PARAMETERS><PARAM id=\"note\" value=\"60\"/><PARAM id=\"fine\" value=\"3\"></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"note\" value=60/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"note\" value=\"60\"/></PARAMETER>",
        "text<PARAMETERS/>",
        // A malformed reference: the parser reads on to the next ';' (found by the state fuzzer).
        "<PARAMETERS><PARAM id=\"mix\" value=\"100&0\"/><PARAM id=\"outpu;\" value=\"12.0\"/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"mix\" value=\"100\"/>a & b</PARAMETERS>",
        "<PARAMETERS><PARAM id=\"mix\" value=\"&;&#;&#x;\"/></PARAMETERS>",
    };

    for (const auto* text : texts)
    {
        VantrelVorlProcessor p;
        moveAwayFromDefaults (p);
        const auto before = values (p);
        restore (p, makeStateBlob (text));
        EXPECT_EQ (values (p), before) << text;
    }

    // Well-formed references are read.
    VantrelVorlProcessor p;
    restore (p, makeStateBlob ("<PARAMETERS note=\"&lt;&amp;&#65;&#x42;\"><PARAM id=\"mix\" value=\"100\"/>&gt;</PARAMETERS>"));
    EXPECT_EQ (p.apvts.getRawParameterValue (ParamIDs::mix)->load(), 100.0f);
}

// Values are read as the leading decimal number of their text, whatever the locale, and a number no
// double can hold (whose exponent overflows the framework's parser) means the default.
TEST (State, ValuesAreReadAsTheirLeadingNumber)
{
    const std::pair<const char*, float> cases[] = {
        { "61", 61.0f }, { "  +62.0", 62.0f }, { "63abc", 63.0f }, { "abc", 24.0f }, { "0x50", 24.0f }, { "6.4e1", 64.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        VantrelVorlProcessor p;
        setRaw (p, ParamIDs::note, 70.0f);
        restore (p, makeStateBlob (juce::String ("<PARAMETERS><PARAM id=\"note\" value=\"") + text + "\"/></PARAMETERS>"));
        EXPECT_EQ (p.apvts.getRawParameterValue (ParamIDs::note)->load(), expected) << text;
    }

    for (const auto* text : { "1e9999999999", "-1e-9999999999", "1e-99999999999999999999" })
    {
        VantrelVorlProcessor p;
        restore (p, makeStateBlob (juce::String ("<PARAMETERS><PARAM id=\"note\" value=\"") + text + "\"/><PARAM id=\"mix\" value=\"" + text
                                   + "\"/></PARAMETERS>"));
        for (const auto* id : { "note", "mix" })
        {
            const auto value = p.apvts.getRawParameterValue (id)->load();
            const auto& range = p.apvts.getParameter (id)->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end) << text << " " << id;
        }
    }

    // A parameter named twice: the parameter tree takes the last child, and reads it by the same rule.
    {
        VantrelVorlProcessor p;
        restore (p, makeStateBlob ("<PARAMETERS><PARAM id=\"mix\" value=\"20\"/><PARAM id=\"mix\" value=\"1e9999999999\"/>"
                                   "<PARAM id=\"note\" value=\"61\"/><PARAM id=\"note\" value=\"62abc\"/></PARAMETERS>"));
        EXPECT_EQ (p.apvts.getRawParameterValue (ParamIDs::mix)->load(), 60.0f);
        EXPECT_EQ (p.apvts.getRawParameterValue (ParamIDs::note)->load(), 62.0f);
    }
}

// leadingNumber reads what std::from_chars reads, on every C++ library: where the library has no
// from_chars for double (libc++ before 20) a portable reader stands in, and these are the texts on
// which the two could part.
TEST (State, LeadingNumberReadsWhatFromCharsReads)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    const auto manyDigits = "1" + std::string (400, '0') + "e-400";
    const std::pair<std::string, double> cases[] = {
        // Signs, points and exponents, and what is no number.
        { "  +62.0", 62.0 },
        { "\t\r\n7", 7.0 },
        { "-0", -0.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "-.5e1", -5.0 },
        { "1e", 1.0 },
        { "1e+", 1.0 },
        { "2E-2x", 0.02 },
        { "1e5.5", 1.0e5 },
        { "", 0.0 },
        { ".", 0.0 },
        { "-", 0.0 },
        { "-.e1", 0.0 },
        { "++1", 0.0 },
        { "+ 1", 0.0 },
        { "e5", 0.0 },
        { "0x1p3", 0.0 },
        // Words, in any case.
        { "inf", inf },
        { "-Infinity", -inf },
        { "INFINITYx", inf },
        { "infinit", inf },
        { "nan", nan },
        { "nan(abc)", nan },
        { "-NaN(1_a", nan },
        { "na", 0.0 },
        // The ends of the range: beyond the largest double, or a nonzero number that rounds to zero, is
        // out of range; a subnormal is read.
        { "1.7976931348623157e308", std::numeric_limits<double>::max() },
        { "1.7976931348623159e308", nan },
        { "-1e9999999999", nan },
        { "3e-324", std::numeric_limits<double>::denorm_min() },
        { "-2e-324", nan },
        { "1e-400", nan },
        { "0e-99999", 0.0 },
        { "0e99999999999", 0.0 },
        // Correctly rounded however many digits there are: 2^53 + 1 lies halfway between two doubles.
        { "9007199254740993", 9007199254740992.0 },
        { "9007199254740993.000000000000000000001", 9007199254740994.0 },
        { manyDigits, 1.0 },
    };

    for (const auto& [text, expected] : cases)
    {
        const auto actual = SavedState::leadingNumber (text);
        if (std::isnan (expected))
        {
            EXPECT_TRUE (std::isnan (actual)) << text << " read as " << actual;
        }
        else
        {
            EXPECT_EQ (actual, expected) << text;
            EXPECT_EQ (std::signbit (actual), std::signbit (expected)) << text;
        }
    }
}

namespace
{
    // Puts the global C and C++ locales back as they were when it was made.
    struct GlobalLocaleRestorer
    {
        std::locale cpp;
        std::string c { std::setlocale (LC_ALL, nullptr) };

        ~GlobalLocaleRestorer()
        {
            std::locale::global (cpp);
            std::setlocale (LC_ALL, c.c_str());
        }
    };

    // Makes a locale whose numbers have a decimal comma the global C and C++ locale; false when the
    // system has none of those tried.
    bool useDecimalCommaLocale()
    {
        for (const auto* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "de-DE" })
        {
            try
            {
                std::locale::global (std::locale (name));
            }
            catch (const std::runtime_error&)
            {
                continue;
            }

            if (std::setlocale (LC_ALL, name) != nullptr && std::string (std::localeconv()->decimal_point) == ",")
                return true;
        }
        return false;
    }
}

// A host may set any locale for its process. Numbers are read with a decimal point and without
// digit grouping all the same.
TEST (State, NumbersAreReadAlikeInEveryLocale)
{
    GlobalLocaleRestorer restorer;
    if (! useDecimalCommaLocale())
        GTEST_SKIP() << "no locale with a decimal comma is installed (tried de_DE.UTF-8, fr_FR.UTF-8 and others); "
                        "on Debian: localedef -i de_DE -f UTF-8 de_DE.UTF-8";

    // The locale is in force for the C library and for C++ streams alike, so that a reader relying
    // on either is caught.
    ASSERT_EQ (std::strtod ("2,5", nullptr), 2.5);
    std::istringstream stream ("2,5");
    auto streamed = 0.0;
    stream >> streamed;
    ASSERT_EQ (streamed, 2.5);

    const std::pair<const char*, double> cases[] = { { "2.5", 2.5 }, { "2,5", 2.0 }, { "-1.25e1", -12.5 }, { "1.000,5", 1.0 } };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (SavedState::leadingNumber (text), expected) << text;

    VantrelVorlProcessor p;
    restore (p, makeStateBlob ("<PARAMETERS><PARAM id=\"lfoRate\" value=\"2.5\"/></PARAMETERS>"));
    EXPECT_FLOAT_EQ (values (p)["lfoRate"], 2.5f);
}

// States that hung, crashed or confused the restore when the framework's XML parser read them, and
// a few more of their kind. Each returns promptly (a hang fails the run) and changes nothing: every
// parameter keeps its value and the next save holds what the one before held.
TEST (State, HostileStatesReturnPromptlyAndChangeNothing)
{
    // Every parameter away from its default but LFO depth, so that a value no double can hold,
    // which means the default, changes nothing either.
    auto prepare = [] (VantrelVorlProcessor& p)
    {
        moveAwayFromDefaults (p);
        setRaw (p, ParamIDs::lfoDepth, 0.0f);
    };

    VantrelVorlProcessor source;
    prepare (source);
    const auto saved = blobText (save (source)).toStdString();
    ASSERT_EQ (stateContent (save (source)).size(), 11u); // the root and ten children

    const auto cut = saved.find ("id=\"fine\"");
    auto inserted = [&] (const std::string& bytes) { return saved.substr (0, cut) + bytes + saved.substr (cut); };
    auto lfoDepthValue = [&] (const std::string& value)
    {
        const auto at = saved.find ("id=\"lfoDepth\" value=\"") + 21;
        return saved.substr (0, at) + value + saved.substr (saved.find ('"', at));
    };

    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    for (int i = 0; i < 200000; ++i)
        deep += "</a>";
    const auto firstEnd = saved.find ("/>");
    const auto nested = saved.substr (0, firstEnd) + ">" + deep + "</PARAM>" + saved.substr (firstEnd + 2);

    const std::pair<const char*, std::string> cases[] = {
        { "a processing instruction without a target", "<PARAMETERS><?\?>></PARAMETERS>" },
        { "a processing instruction followed by text", "<PARAMETERS><?x?>text</PARAMETERS>" },
        { "malformed tags",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PAR=xchord\" vad=v<?xml version=\"1\". "
          "encoding=\"UTF-8\"?>!<PA0\"output\" valueS>" },
        { "bytes that are not UTF-8", inserted (std::string (120, '\xff')) },
        { "a UTF-8 sequence cut off at the end", saved.substr (0, saved.size() - 2) + "\xc3" },
        { "an overlong UTF-8 form", inserted ("\xc1\xb2") },
        { "a malformed character reference",
          "<PARAMETERS><PARAM id=\"mix\" value=\"100&0\"/><PARAM id=\"outpu;\" value=\"12.0\"/></PARAMETERS>" },
        { "an attribute named twice", inserted ("id=\"note\" ") },
        { "200 000 nested elements", nested },
        { "a value no double can hold", lfoDepthValue ("1e9999999999") },
        { "entities that expand a billion times",
          "<!DOCTYPE PARAMETERS [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
          "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
          "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
          "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]><PARAMETERS x=\"&i;\"/>" },
    };

    for (const auto& [what, text] : cases)
    {
        VantrelVorlProcessor p;
        prepare (p);
        const auto before = values (p);
        const auto savedBefore = save (p);
        {
            Watchdog watchdog (std::string ("restoring a state with ") + what);
            restore (p, makeStateBlobOfBytes (text));
        }
        EXPECT_EQ (values (p), before) << what;
        EXPECT_EQ (stateContent (save (p)), stateContent (savedBefore)) << what;
    }
}

// The envelope is read as the framework reads its own: the text ends at the first zero byte, also
// when the length field covers more.
TEST (State, TextEndsAtTheFirstZeroByte)
{
    const juce::String text ("<PARAMETERS><PARAM id=\"note\" value=\"70\"/></PARAMETERS>");

    for (const auto& blob : { makeStateBlob (text, 100000), makeStateBlob (text + "\n", text.length() + 20) })
    {
        VantrelVorlProcessor p;
        auto withTail = blob;
        withTail.append ("<junk", 5);
        restore (p, withTail);
        EXPECT_EQ (values (p)["note"], 70.0f);
    }
}

// Attributes are read as text whatever their names. The framework's own conversion decodes those
// named "base64:..." into binary data of the length written in front of it, -1 meaning all memory.
TEST (State, AttributesNamedBase64StayText)
{
    VantrelVorlProcessor p;
    restore (p, makeStateBlob ("<PARAMETERS base64:all=\"-1.AAAA\"><PARAM id=\"mix\" value=\"100\" base64:big=\"2000000000.AAAA\"/>"
                               "</PARAMETERS>"));
    EXPECT_EQ (values (p)["mix"], 100.0f);

    const auto text = blobText (save (p));
    EXPECT_TRUE (text.contains ("base64:all=\"-1.AAAA\"")) << text;
    EXPECT_TRUE (text.contains ("base64:big=\"2000000000.AAAA\"")) << text;
}
