/*
 * Checks the processor's parameters from both sides: what a host or user sees (names, texts,
 * units, normalised positions) and what the audio code reads. Most tests build their own
 * processor, push a value in as text or as a normalised 0 to 1 position, and compare the stored
 * value in the parameter's own units. The last test goes one stage further and reads the converted
 * engine settings. The small helpers below carry the common path: look up by ID, convert text,
 * notify, read back.
 */
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Throws on an unknown ID, so a misspelt one ends the test with its name instead of
    // dereferencing null. The reference belongs to the processor and must not outlive it.
    juce::RangedAudioParameter& param (VantrelVorlProcessor& p, const juce::String& id)
    {
        auto* result = p.apvts.getParameter (id);
        if (result == nullptr)
            throw std::runtime_error ("no parameter " + id.toStdString());
        return *result;
    }

    // Gives the value in the parameter's own units, such as 61 for a note, not the normalised
    // position.
    float raw (VantrelVorlProcessor& p, const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }

    // Takes the route of typed text: the parameter's own parser yields a normalised position,
    // which is then set with host notification. Clamping and snapping therefore show up in what
    // raw() reads next.
    void setText (VantrelVorlProcessor& p, const juce::String& id, const juce::String& text)
    {
        auto& prm = param (p, id);
        prm.setValueNotifyingHost (prm.getValueForText (text));
    }
}

TEST (Parameters, HostSeesTenParametersInOrderWithNamesTextsUnitsAndDefaults)
{
    struct Expected
    {
        const char* id;
        const char* name;
        const char* defaultText;
        const char* label;
        // Position of the default within the range. Note runs from 24 to 96, so A3 (57) sits at
        // 33/72; feedback runs from -99 to 99, so 85 sits at 184/198.
        float normalisedDefault;
    };

    const Expected expected[] = {
        { "note", "Note", "A3", "", 33.0f / 72.0f }, { "fine", "Fine", "0", "ct", 0.5f },
        { "chord", "Chord", "UNISONO", "", 0.0f },   { "feedback", "Feedback", "85", "%", 184.0f / 198.0f },
        { "damping", "Damping", "30", "%", 0.3f },   { "lfoRate", "LFO Rate", "0.40", "Hz", 0.3186f },
        { "lfoDepth", "LFO Depth", "0", "%", 0.0f }, { "stereo", "Stereo", "90", "deg", 0.5f },
        { "mix", "Mix", "60", "%", 0.6f },           { "output", "Output", "0.0", "dB", 24.0f / 36.0f },
    };

    VantrelVorlProcessor p;
    const auto& params = p.getParameters();
    // Stops here on a mismatch, because the loop pairs the two lists by index.
    ASSERT_EQ (params.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (expected[i].id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->paramID, expected[i].id);
        EXPECT_EQ (ranged->getName (100), expected[i].name);
        EXPECT_EQ (ranged->getCurrentValueAsText(), expected[i].defaultText);
        EXPECT_EQ (ranged->getLabel(), expected[i].label);
        // The tolerance covers the LFO rate, whose skewed position is written to four decimals
        // only.
        EXPECT_NEAR (ranged->getDefaultValue(), expected[i].normalisedDefault, 1.0e-4);
        EXPECT_FLOAT_EQ (ranged->getValue(), ranged->getDefaultValue());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getVersionHint(), 1);
    }

    // The shared IDs are the strings the state stores.
    EXPECT_EQ (ParamIDs::lfoRate, "lfoRate");
    EXPECT_EQ (ParamIDs::lfoDepth, "lfoDepth");
}

TEST (Parameters, NoteNamesUseSharpsAndMiddleCInOctaveFour)
{
    VantrelVorlProcessor p;
    auto& note = param (p, ParamIDs::note);

    const std::pair<int, const char*> cases[] = { { 24, "C1" }, { 57, "A3" }, { 60, "C4" }, { 61, "C#4" }, { 70, "A#4" }, { 96, "C7" } };
    // The length of 2 passed to getText must not cut the name: "C#4" is expected whole.
    for (auto [value, name] : cases)
        EXPECT_EQ (note.getText (note.convertTo0to1 ((float) value), 2), name) << value;

    // Both ends count: 96 - 24 + 1 = 73.
    EXPECT_EQ (note.getNumSteps(), 73);
    EXPECT_FLOAT_EQ (note.convertFrom0to1 (0.0f), 24.0f);
    EXPECT_FLOAT_EQ (note.convertFrom0to1 (1.0f), 96.0f);
}

TEST (Parameters, TextEntryFollowsTheFrameworkDefaults)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expectedRaw;
    };

    // Numbers beyond the range clamp to its end (200 becomes 96), others snap to the step (3.333
    // becomes 3.33). Chord expects a list index, and text matching no choice gives index 0.
    const Case cases[] = {
        { "note", "61", 61.0f },        { "note", "200", 96.0f },     { "feedback", "150", 99.0f },
        { "feedback", "-150", -99.0f }, { "chord", "MAYOR", 2.0f },   { "chord", "mayor", 0.0f },   // exact match only
        { "chord", "SEPTIMA", 5.0f },   { "chord", "nothing", 0.0f }, { "output", "-6.54", -6.5f }, // snapped to the 0.1 step
        { "lfoRate", "3.333", 3.33f },  { "fine", "-12.4", -12.0f },
    };

    for (const auto& c : cases)
    {
        VantrelVorlProcessor p;
        setText (p, c.id, "1"); // move away from the default first, so every case changes something
        setText (p, c.id, c.text);
        EXPECT_NEAR (raw (p, c.id), c.expectedRaw, 1.0e-4) << c.id << " <- " << c.text;
    }
}

TEST (Parameters, TheNoteReadsNamesAndNumbersAndKeepsItsValueForAnythingElse)
{
    struct Case
    {
        const char* text;
        float expectedRaw;
    };

    // From A#4 (70), so that a text that is no note is told apart from one read as the bottom (24).
    const Case cases[] = {
        { "A3", 57.0f },    { "a3", 57.0f },   { "c#4", 61.0f }, { "C#4", 61.0f },   { "Db2", 37.0f },          { "DB2", 37.0f },
        { "B#3", 60.0f },   { "Cb4", 59.0f },  { "C4", 60.0f },  { "  G5 ", 79.0f }, { "C\u266F4", 61.0f },     { "E\u266D3", 51.0f },
        { "C7", 96.0f },    { "C1", 24.0f },   { "C8", 96.0f },  { "C-1", 24.0f },   { "57", 57.0f },           { "+57", 57.0f },
        { "57.4", 57.0f },  { "57.5", 58.0f }, { "0", 24.0f },   { "-12", 24.0f },   { "999999999999", 96.0f }, { "", 70.0f },
        { "xyz", 70.0f },   { "H3", 70.0f },   { "C#", 70.0f },  { "A3 dB", 70.0f }, { "C##4", 70.0f },         { "1e3", 70.0f },
        { "57abc", 70.0f }, { "-", 70.0f },    { ".", 70.0f },   { "A 3", 70.0f },   { "\u00c13", 70.0f },
    };

    // An accidental may cross the octave, as the number belongs to the letter: B#3 is 60 and Cb4
    // is 59. Notes outside the range clamp, so C8 gives 96 and C-1 gives 24.
    for (const auto& c : cases)
    {
        VantrelVorlProcessor p;
        setText (p, ParamIDs::note, "A#4");
        ASSERT_EQ (raw (p, ParamIDs::note), 70.0f);
        // The table holds sharp and flat signs and an accented letter, so the bytes must be
        // decoded as UTF-8.
        setText (p, ParamIDs::note, juce::String::fromUTF8 (c.text));
        EXPECT_EQ (raw (p, ParamIDs::note), c.expectedRaw) << c.text;
    }

    // What the note shows reads back as the same note, over the whole range.
    VantrelVorlProcessor p;
    auto& note = param (p, ParamIDs::note);
    for (int n = 24; n <= 96; ++n)
    {
        const auto normalised = note.convertTo0to1 ((float) n);
        // Compared exactly: the name must lead back to the identical normalised float, not merely
        // a near one.
        EXPECT_EQ (note.getValueForText (note.getText (normalised, 0)), normalised) << n;
    }
}

TEST (Parameters, ChordChoicesComeFromTheSharedList)
{
    const auto& names = getChordNames();
    // Same address on each call, so callers share one list.
    EXPECT_EQ (&names, &getChordNames());

    VantrelVorlProcessor p;
    auto* chord = dynamic_cast<juce::AudioParameterChoice*> (&param (p, ParamIDs::chord));
    ASSERT_NE (chord, nullptr);
    EXPECT_EQ (chord->choices, names);
    // Called through the base class because AudioParameterChoice overrides this privately.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (chord)->getNumSteps(), 7);

    // Seven choices span indices 0 to 6, and values lie on both sides of a rounding boundary: 0.08
    // x 6 = 0.48 gives 0, while 0.09 x 6 = 0.54 gives 1.
    for (float normalised : { 0.0f, 0.08f, 0.09f, 0.5f, 0.74f, 0.92f, 1.0f })
    {
        chord->setValueNotifyingHost (normalised);
        EXPECT_EQ (chord->getIndex(), juce::roundToInt (normalised * 6.0f)) << normalised;
    }
}

TEST (Parameters, ValuesSnapToTheirStepsAndLfoRateIsSkewed)
{
    VantrelVorlProcessor p;
    auto& rate = param (p, ParamIDs::lfoRate);

    // The midpoint shows the skew: a linear range would give 5.01 there, not 1.40.
    const std::pair<float, float> positions[] = { { 0.0f, 0.02f }, { 0.5f, 1.40f }, { 1.0f, 10.0f } };
    for (auto [normalised, expected] : positions)
    {
        rate.setValueNotifyingHost (normalised);
        EXPECT_NEAR (raw (p, ParamIDs::lfoRate), expected, 1.0e-4) << normalised;
    }
    EXPECT_EQ (rate.getCurrentValueAsText(), "10.00");

    // Whatever normalised value a host sends, the audio thread reads whole steps.
    juce::Random rng (42);
    for (int i = 0; i < 200; ++i)
    {
        const auto n = rng.nextFloat();
        for (const auto* id : { "fine", "feedback", "damping", "lfoDepth", "stereo", "mix" })
        {
            param (p, id).setValueNotifyingHost (n);
            const auto v = raw (p, id);
            EXPECT_EQ (v, std::round (v)) << id;
        }

        param (p, ParamIDs::output).setValueNotifyingHost (n);
        // Counts steps up from the bottom of -24 dB, so -6.5 is step 175. The tolerance is needed
        // because 0.1 has no exact float form.
        const auto steps = (raw (p, ParamIDs::output) + 24.0f) / 0.1f;
        EXPECT_NEAR (steps, std::round (steps), 1.0e-3);
    }
}

// What the engine runs with, for values entered as a host shows them: the unit conversions that the
// processor, the teeth display and the tests share.
TEST (Parameters, EngineSettingsFollowTheParametersInTheEnginesUnits)
{
    VantrelVorlProcessor p;
    const std::pair<const juce::String*, const char*> settings[] = {
        { &ParamIDs::note, "70" },    { &ParamIDs::fine, "-37" },    { &ParamIDs::chord, "SEPTIMA" }, { &ParamIDs::feedback, "-40" },
        { &ParamIDs::damping, "75" }, { &ParamIDs::lfoRate, "2.5" }, { &ParamIDs::lfoDepth, "20" },   { &ParamIDs::stereo, "135" },
        { &ParamIDs::mix, "35" },     { &ParamIDs::output, "-6.5" },
    };
    for (const auto& [id, text] : settings)
        setText (p, *id, text);

    const auto c = readCombParams (p.parameters);
    // Note and fine tune merge into one pitch in semitones, with fine in hundredths: 70 - 0.37 =
    // 69.63.
    EXPECT_FLOAT_EQ (c.pitch, 70.0f - 0.37f);
    EXPECT_EQ (c.chord, 5);
    EXPECT_FLOAT_EQ (c.feedback, -0.4f);
    EXPECT_FLOAT_EQ (c.damping, 0.75f);
    EXPECT_NEAR (c.lfoRate, 2.5f, 0.005f);
    EXPECT_FLOAT_EQ (c.lfoDepth, 0.2f);
    // Degrees become a fraction of a full turn: 135 / 360 = 0.375.
    EXPECT_FLOAT_EQ (c.stereo, 135.0f / 360.0f);
    EXPECT_FLOAT_EQ (c.mix, 0.35f);
    EXPECT_FLOAT_EQ (c.outputDb, -6.5f);

    // The handles read the tree's live values, not a copy taken when they were made.
    setText (p, ParamIDs::chord, "QUINTA");
    EXPECT_EQ (readCombParams (p.parameters).chord, 1);
}
