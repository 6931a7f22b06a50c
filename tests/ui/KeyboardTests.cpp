// The editor from the keyboard, as the framework delivers keys: the focused control's keyPressed,
// then keyStateChanged when the key is released. What counts is what the host hears: each key a
// parameter change inside one gesture.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/EditorParts.h"
#include "support/GestureRecorder.h"
#include "support/MessageLoop.h"
#include "support/PlainValues.h"
#include "ui/ParameterKnob.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    struct KeyboardTest : public ::testing::Test
    {
        VantrelVorlProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
        GestureRecorder host { processor };

        juce::Component& part (const juce::String& id) { return editorParts::find (*editor, id); }

        float value (const juce::String& id) { return plainValues::get (processor.apvts, id); }
        void set (const juce::String& id, float v) { plainValues::set (processor.apvts, id, v); }

        void setDefaults()
        {
            for (const auto& p : ParameterSpec::parameters)
                set (juce::String (p.id.data()), p.defaultValue);
        }

        // Presses a key `repeats` times (a held key's repeats), releases it, and lets the time a
        // control waits after a release pass.
        static bool press (juce::Component& c, const juce::KeyPress& key, int repeats = 1)
        {
            bool used = true;
            for (int i = 0; i < repeats; ++i)
                used = c.keyPressed (key) && used;
            c.keyStateChanged (false);
            afterRelease();
            return used;
        }

        static void afterRelease() { runMessageLoopFor (ParameterKnob::releaseWaitMs + 50); }
    };

    const auto shift = juce::ModifierKeys::shiftModifier;
    juce::KeyPress key (int code, int mods = 0) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); }
}

TEST_F (KeyboardTest, EachKeyIsOneGestureOnItsParameter)
{
    using K = juce::KeyPress;
    struct Case
    {
        const char* control;
        juce::KeyPress key;
        const char* parameter;
        float expected;
        const char* from = nullptr; // a parameter set first, to `fromValue`
        float fromValue = 0.0f;
    };
    const Case cases[] = {
        { "chord", key (K::downKey), "chord", 1.0f },
        { "chord", key (K::rightKey), "chord", 1.0f },
        { "chord", key (K::upKey), "chord", 3.0f, "chord", 4.0f },
        { "display", key (K::rightKey), "note", 58.0f },
        { "display", key (K::leftKey), "note", 56.0f },
        { "display", key (K::upKey), "fine", 1.0f },
        { "display", key (K::downKey), "fine", -1.0f },
        { "display", key (K::homeKey), "note", 57.0f, "note", 70.0f },
        { "note", key (K::upKey), "note", 58.0f },
        { "note", key (K::pageUpKey), "note", 67.0f },
        { "note", key (K::endKey), "note", 96.0f },
        { "note", key (K::homeKey), "note", 24.0f },
        { "note", key (K::deleteKey), "note", 57.0f, "note", 80.0f },
        { "fine", key (K::downKey), "fine", -1.0f },
        { "fine", key (K::upKey, shift), "fine", 1.0f }, // a cent is the finest the parameter keeps
        { "fine", key (K::pageDownKey), "fine", -10.0f },
        { "feedback", key (K::leftKey), "feedback", 84.0f },
        { "feedback", key (K::backspaceKey), "feedback", 85.0f, "feedback", -20.0f },
        { "feedback", key (K::pageUpKey), "feedback", 95.0f },
        { "feedback", key (K::pageUpKey), "feedback", 99.0f, "feedback", 95.0f }, // stops at the end
        { "damping", key (K::rightKey), "damping", 31.0f },
        { "lfoRate", key (K::upKey), "lfoRate", 0.41f },
        { "lfoRate", key (K::pageDownKey), "lfoRate", 0.3f },
        { "lfoRate", key (K::homeKey), "lfoRate", 0.02f },
        { "lfoDepth", key (K::endKey), "lfoDepth", 100.0f },
        { "stereo", key (K::downKey), "stereo", 89.0f },
        { "mix", key (K::pageDownKey), "mix", 50.0f },
        { "output", key (K::upKey), "output", 0.1f },
        { "output", key (K::endKey), "output", 12.0f },
        { "output", key (K::deleteKey), "output", 0.0f, "output", -9.5f },
    };

    for (const auto& c : cases)
    {
        setDefaults();
        if (c.from != nullptr)
            set (c.from, c.fromValue);
        host.clear();

        const auto what = juce::String (c.control) + " " + c.key.getTextDescription();
        auto* target = processor.apvts.getParameter (c.parameter);
        EXPECT_TRUE (press (part (c.control), c.key)) << what;
        EXPECT_NEAR (value (c.parameter), c.expected, 1.0e-4f) << what;
        EXPECT_EQ (host.summary(), target->getName (128) + ": begin value end") << what;
    }
}

TEST_F (KeyboardTest, HomeOnTheDisplayAlsoRestoresTheFineTuning)
{
    set (ParamIDs::note, 40.0f);
    set (ParamIDs::fine, 23.0f);
    host.clear();

    press (part ("display"), key (juce::KeyPress::homeKey));
    EXPECT_EQ (value (ParamIDs::note), 57.0f);
    EXPECT_EQ (value (ParamIDs::fine), 0.0f);
    EXPECT_EQ (host.summary(), "Note: begin value; Fine: begin value; Note: end; Fine: end");
}

TEST_F (KeyboardTest, AHeldKeyIsOneGestureUntilReleaseFocusLossOrTheMouse)
{
    auto& damping = part (ParamIDs::damping);

    // Released: five repeats, one gesture.
    press (damping, key (juce::KeyPress::upKey), 5);
    EXPECT_EQ (value (ParamIDs::damping), 35.0f);
    EXPECT_EQ (host.summary(), "Damping: begin value value value value value end");

    // X11 may deliver a repeat as a release and a press at once: still one gesture, which ends
    // only once the key has stayed up.
    host.clear();
    damping.keyPressed (key (juce::KeyPress::upKey));
    damping.keyStateChanged (false);
    damping.keyPressed (key (juce::KeyPress::upKey));
    damping.keyStateChanged (false);
    EXPECT_EQ (host.summary(), "Damping: begin value value");
    afterRelease();
    EXPECT_EQ (host.summary(), "Damping: begin value value end");

    // Focus leaving while the key is down ends it.
    host.clear();
    damping.keyPressed (key (juce::KeyPress::upKey));
    damping.keyPressed (key (juce::KeyPress::upKey));
    damping.focusLost (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (host.summary(), "Damping: begin value value end");

    // A control destroyed while a key is down ends its gesture.
    host.clear();
    part (ParamIDs::mix).keyPressed (key (juce::KeyPress::upKey));
    editor.reset();
    EXPECT_EQ (host.summary(), "Mix: begin value end");
}

TEST_F (KeyboardTest, AKeyThatChangesNothingSendsNothing)
{
    using K = juce::KeyPress;
    struct Case
    {
        const char* control;
        juce::KeyPress key;
        const char* parameter;
        float at;
    };
    const Case cases[] = {
        { "chord", key (K::upKey), "chord", 0.0f },
        { "chord", key (K::downKey), "chord", 6.0f },
        { "display", key (K::rightKey), "note", 96.0f },
        { "display", key (K::leftKey), "note", 24.0f },
        { "display", key (K::downKey), "fine", -50.0f },
        { "display", key (K::homeKey), "note", 57.0f },
        { "note", key (K::upKey), "note", 96.0f },
        { "note", key (K::endKey), "note", 96.0f },
        { "note", key (K::deleteKey), "note", 57.0f },
        { "fine", key (K::pageDownKey), "fine", -50.0f },
        { "feedback", key (K::pageUpKey), "feedback", 99.0f },
        { "lfoRate", key (K::homeKey), "lfoRate", 0.02f },
        { "output", key (K::upKey, shift), "output", 12.0f },
        { "mix", key (K::backspaceKey), "mix", 60.0f },
    };

    for (const auto& c : cases)
    {
        setDefaults();
        set (c.parameter, c.at);
        host.clear();

        const auto what = juce::String (c.control) + " " + c.key.getTextDescription();
        EXPECT_TRUE (press (part (c.control), c.key, 3)) << what; // still the control's key, not the host's
        EXPECT_NEAR (value (c.parameter), c.at, 1.0e-4f) << what;
        EXPECT_EQ (host.summary(), "") << what;
    }

    // Held against the end after a change: the one change's gesture, and nothing after it.
    set (ParamIDs::note, 95.0f);
    host.clear();
    press (part (ParamIDs::note), key (K::upKey), 4);
    EXPECT_EQ (host.summary(), "Note: begin value end");
}

// The mouse and the keys on one parameter at once: the host hears a single gesture, whichever came
// first, never one inside another.
TEST_F (KeyboardTest, KeysAndTheMouseOnOneParameterShareOneGesture)
{
    using K = juce::KeyPress;
    auto mouse = [] (juce::Component& c, float dx)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre.translated (dx, -dx), {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &c, &c, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, dx != 0.0f);
    };

    struct Case
    {
        const char* what;
        const char* control;
        juce::KeyPress key;
        const char* parameter;
        bool keyFirst; // the key is held down when the drag starts; else it comes during the drag
    };
    const Case cases[] = {
        { "a key during a drag of the display", "display", key (K::rightKey), "note", false },
        { "a drag of the display while a key is held", "display", key (K::leftKey), "note", true },
        { "a key during a drag of a knob", ParamIDs::feedback.toRawUTF8(), key (K::downKey), "feedback", false },
        { "a drag of a knob while a key is held", ParamIDs::mix.toRawUTF8(), key (K::upKey), "mix", true },
    };

    for (const auto& c : cases)
    {
        setDefaults();
        auto& control = part (c.control);
        const auto before = value (c.parameter);
        host.clear();

        if (c.keyFirst)
            control.keyPressed (c.key);
        control.mouseDown (mouse (control, 0.0f));
        if (! c.keyFirst)
            control.keyPressed (c.key);
        control.mouseDrag (mouse (control, 40.0f));
        control.mouseUp (mouse (control, 40.0f));
        control.keyStateChanged (false);
        afterRelease();

        // "Note: begin value ... value end": one begin first, one end last, values between.
        using Kind = GestureRecorder::Kind;
        const auto name = processor.apvts.getParameter (c.parameter)->getName (128);
        const auto& events = host.events;
        EXPECT_NE (value (c.parameter), before) << c.what;
        ASSERT_GE (events.size(), 3u) << c.what << ": " << host.summary();
        EXPECT_TRUE (std::all_of (events.begin(), events.end(), [&] (const auto& e) { return e.parameter == name; })) << c.what;
        EXPECT_EQ (events.front().kind, Kind::begin) << c.what << ": " << host.summary();
        EXPECT_EQ (events.back().kind, Kind::end) << c.what << ": " << host.summary();
        EXPECT_TRUE (std::all_of (events.begin() + 1, events.end() - 1, [] (const auto& e) { return e.kind == Kind::value; }))
            << c.what << ": " << host.summary();
    }
}

TEST_F (KeyboardTest, KeysTheControlsDoNotTakeAreLeftToTheHost)
{
    using K = juce::KeyPress;
    const std::pair<const char*, juce::KeyPress> keys[] = {
        { "note", key (K::upKey, juce::ModifierKeys::ctrlModifier) },
        { "feedback", key (K::homeKey, juce::ModifierKeys::altModifier) },
        { "mix", key ('a') },
        { "display", key (K::pageUpKey) },
        { "display", key ('z', juce::ModifierKeys::commandModifier) },
        { "chord", key (K::homeKey) },
        { "chord", key (K::tabKey) },
    };

    for (const auto& [control, k] : keys)
    {
        EXPECT_FALSE (part (control).keyPressed (k)) << control << " " << k.getTextDescription();
        EXPECT_EQ (host.summary(), "") << control << " " << k.getTextDescription();
    }
}

// Where a parameter has no grid, the steps are a hundredth of its range, a thousandth with Shift.
TEST (KnobKeys, StepsOfARangeWithoutAGrid)
{
    const juce::AudioParameterFloat p (juce::ParameterID { "x", 1 }, "X", juce::NormalisableRange<float> (0.0f, 10.0f), 5.0f);
    using K = juce::KeyPress;
    const std::pair<juce::KeyPress, float> cases[] = {
        { key (K::upKey), 5.1f },     { key (K::upKey, shift), 5.01f },      { key (K::leftKey, shift), 4.99f },
        { key (K::pageUpKey), 6.0f }, { key (K::pageDownKey, shift), 4.9f }, { key (K::endKey), 10.0f },
        { key (K::deleteKey), 5.0f },
    };
    for (const auto& [k, expected] : cases)
        EXPECT_NEAR (ParameterKnob::valueForKey (k, p, 5.0f).value_or (-1.0f), expected, 1.0e-5f) << k.getTextDescription();

    EXPECT_NEAR (ParameterKnob::valueForKey (key (K::upKey), p, 9.95f).value_or (-1.0f), 10.0f, 1.0e-6f) << "stops at the end";
}

TEST_F (KeyboardTest, TabGoesFromTheChordToTheDisplayAndThroughTheKnobs)
{
    std::vector<juce::String> expected { "chord", "display" };
    for (const auto& id : editorParts::knobIDs())
        expected.push_back (id);

    // As the framework walks the editor for Tab: the children that take keyboard focus, in order
    // (a knob's value box is reached with the mouse, not as a stop of its own).
    std::vector<juce::String> order;
    for (auto* c : juce::KeyboardFocusTraverser().getAllComponents (editor.get()))
        order.push_back (c->getComponentID());
    EXPECT_EQ (order, expected);

    auto* first = &part ("chord");
    EXPECT_EQ (juce::KeyboardFocusTraverser().getNextComponent (first), &part ("display"));
    EXPECT_EQ (juce::KeyboardFocusTraverser().getPreviousComponent (&part ("display")), first);
}
