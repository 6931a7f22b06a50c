// The editor as a keyboard user and a screen reader meet it: shown in a real window on an X
// display (Xvfb), with keys delivered through its window as the platform delivers them, focus
// moved by the framework, pictures taken of what it paints, and each control read through the
// framework's accessibility interface.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/EditorParts.h"
#include "support/GestureRecorder.h"
#include "support/MessageLoop.h"
#include "support/PlainValues.h"
#include "support/Pixels.h"
#include "ui/Palette.h"
#include "ui/ParameterKnob.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

// Opens the X display for the whole run, with the atoms a window manager would have made; false
// when there is none (XDisplay.cpp: Xlib's names clash with the framework's).
bool openBareXDisplay();

namespace
{
    struct AccessTest : public ::testing::Test
    {
        VantrelVorlProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
        GestureRecorder host { processor };

        void SetUp() override
        {
            ASSERT_TRUE (openBareXDisplay()) << "needs an X display (run under xvfb-run)";
            editor->setTopLeftPosition (20, 20);
            editor->addToDesktop (0);
            editor->setVisible (true);
            ASSERT_NE (editor->getPeer(), nullptr);
        }

        void TearDown() override
        {
            if (editor != nullptr)
                editor->removeFromDesktop();
        }

        juce::Component& part (const juce::String& id) { return editorParts::find (*editor, id); }

        juce::String focused() const
        {
            auto* c = juce::Component::getCurrentlyFocusedComponent();
            return c == nullptr ? "nothing" : c->getComponentID();
        }

        // A key as the window delivers it: pressed, then released.
        void type (const juce::KeyPress& key)
        {
            auto* peer = editor->getPeer();
            peer->handleKeyUpOrDown (true);
            peer->handleKeyPress (key);
            peer->handleKeyUpOrDown (false);
        }

        // Lets the time a control waits after a key's release pass.
        static void afterRelease() { runMessageLoopFor (ParameterKnob::releaseWaitMs + 50); }

        juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

        juce::AccessibilityHandler& handler (const juce::String& id)
        {
            auto* h = part (id).getAccessibilityHandler();
            if (h == nullptr)
                throw std::runtime_error ("no accessibility handler for " + id.toStdString());
            return *h;
        }

        float value (const juce::String& id) { return plainValues::get (processor.apvts, id); }
        void set (const juce::String& id, float v) { plainValues::set (processor.apvts, id, v); }
    };

    std::vector<juce::String> tabStops()
    {
        std::vector<juce::String> ids { "chord", "display" };
        for (const auto& id : editorParts::knobIDs())
            ids.push_back (id);
        return ids;
    }
}

TEST_F (AccessTest, TabAndShiftTabWalkTheControlsInReadingOrder)
{
    // Focus given to the window lands on the first control.
    editor->grabKeyboardFocus();
    ASSERT_EQ (focused(), "chord");

    const auto stops = tabStops();
    for (size_t i = 1; i <= stops.size(); ++i)
    {
        type (juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_EQ (focused(), stops[i % stops.size()]) << "Tab " << i;
    }

    type (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (focused(), stops.back()) << "Shift+Tab from the first control goes round to the last";
    type (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (focused(), stops[stops.size() - 2]);
}

TEST_F (AccessTest, KeysReachTheFocusedControlAndTheHostHearsOneGestureEach)
{
    editor->grabKeyboardFocus();
    type (juce::KeyPress (juce::KeyPress::tabKey)); // the display
    host.clear();
    type (juce::KeyPress (juce::KeyPress::rightKey));
    afterRelease();
    EXPECT_EQ (value (ParamIDs::note), 58.0f);
    EXPECT_EQ (host.summary(), "Note: begin value end");

    type (juce::KeyPress (juce::KeyPress::tabKey)); // the note knob
    type (juce::KeyPress (juce::KeyPress::tabKey)); // the fine knob
    host.clear();
    type (juce::KeyPress (juce::KeyPress::pageUpKey));
    afterRelease();
    EXPECT_EQ (value (ParamIDs::fine), 10.0f);
    EXPECT_EQ (host.summary(), "Fine: begin value end");

    // The chord selector: Up and Down change the chord; Enter, Space and Alt+Down open the list.
    part ("chord").grabKeyboardFocus();
    host.clear();
    type (juce::KeyPress (juce::KeyPress::downKey));
    afterRelease();
    EXPECT_EQ (value (ParamIDs::chord), 1.0f);
    EXPECT_EQ (host.summary(), "Chord: begin value end");

    auto& chord = editorParts::find<juce::ComboBox> (*editor, "chord");
    for (const auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey),
                             juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0) })
    {
        part ("chord").grabKeyboardFocus();
        type (key);
        EXPECT_TRUE (chord.isPopupActive()) << key.getTextDescription();
        chord.hidePopup();
        EXPECT_FALSE (chord.isPopupActive());
    }
}

TEST_F (AccessTest, TheFocusRingShowsOnlyWhileTheKeyboardWorksAControl)
{
    const auto before = snapshot();

    // Focus from the mouse or given directly shows nothing.
    editor->grabKeyboardFocus();
    ASSERT_EQ (focused(), "chord");
    EXPECT_TRUE (pixels::identical (snapshot(), before)) << "focus given directly";

    // From Tab, a ring around the focused control only.
    const auto stops = tabStops();
    for (size_t i = 1; i < stops.size(); ++i)
    {
        type (juce::KeyPress (juce::KeyPress::tabKey));
        const auto& control = part (stops[i]);
        const auto picture = snapshot();
        if (i == 1 || i == 4)
            pixels::keep (picture, "focus-ring-" + stops[i]);
        const auto changed = pixels::differingArea (before, picture);
        EXPECT_FALSE (changed.isEmpty()) << stops[i];
        EXPECT_TRUE (control.getBounds().contains (changed))
            << stops[i] << ": " << changed.toString() << " outside " << control.getBounds().toString();
        if (i == 1)
        {
            EXPECT_EQ (picture.getPixelAt (control.getX() + 1, control.getBounds().getCentreY()), Palette::accent) << "the display's ring";
        }
    }

    // Back to the chord selector with Shift+Tab: its ring is its outline in the accent.
    for (size_t i = 1; i < stops.size(); ++i)
        type (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_EQ (focused(), "chord");
    const auto& chord = part ("chord");
    EXPECT_EQ (snapshot().getPixelAt (chord.getX(), chord.getBounds().getCentreY()), Palette::accent);

    // A key used on a control that the mouse focused brings its ring; a mouse press puts it away.
    auto& mix = part (ParamIDs::mix);
    const auto centre = mix.getLocalBounds().getCentre().toFloat();
    auto* peer = editor->getPeer();
    auto at = editor->getLocalPoint (&mix, centre);
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent (mouse, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, juce::Time::currentTimeMillis());
    peer->handleMouseEvent (mouse, at, {}, 0.0f, 0.0f, juce::Time::currentTimeMillis());
    ASSERT_EQ (focused(), ParamIDs::mix);
    EXPECT_TRUE (pixels::identical (snapshot(), before)) << "a knob focused by a click";

    type (juce::KeyPress (juce::KeyPress::upKey));
    type (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (mix.getBounds().contains (pixels::differingArea (before, snapshot())));
    EXPECT_FALSE (pixels::differingArea (before, snapshot()).isEmpty()) << "the ring after keys";

    peer->handleMouseEvent (mouse, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, juce::Time::currentTimeMillis());
    peer->handleMouseEvent (mouse, at, {}, 0.0f, 0.0f, juce::Time::currentTimeMillis());
    EXPECT_TRUE (pixels::identical (snapshot(), before)) << "after a click";
}

TEST_F (AccessTest, EachControlHasItsParametersNameRoleAndValue)
{
    struct Case
    {
        const char* id;
        juce::AccessibilityRole role;
        const char* title;
        const char* valueText;
    };
    using Role = juce::AccessibilityRole;
    const Case cases[] = {
        { "chord", Role::comboBox, "Chord", "UNISONO" },
        { "display", Role::slider, "Note", "A3, 220.0 Hz, UNISONO" },
        { "note", Role::slider, "Note", "A3" },
        { "fine", Role::slider, "Fine", "0 ct" },
        { "feedback", Role::slider, "Feedback", "85 %" },
        { "damping", Role::slider, "Damping", "30 %" },
        { "lfoRate", Role::slider, "LFO Rate", "0.40 Hz" },
        { "lfoDepth", Role::slider, "LFO Depth", "0 %" },
        { "stereo", Role::slider, "Stereo", "90 deg" },
        { "mix", Role::slider, "Mix", "60 %" },
        { "output", Role::slider, "Output", "0.0 dB" },
        { "meterLeft", Role::progressBar, "Level L", "-INF dB" },
        { "meterRight", Role::progressBar, "Level R", "-INF dB" },
    };

    for (const auto& c : cases)
    {
        auto& h = handler (c.id);
        EXPECT_EQ (h.getRole(), c.role) << c.id;
        EXPECT_EQ (h.getTitle(), c.title) << c.id;
        ASSERT_NE (h.getValueInterface(), nullptr) << c.id;
        EXPECT_EQ (h.getValueInterface()->getCurrentValueAsString(), c.valueText) << c.id;
        EXPECT_FALSE (h.getHelp().isEmpty() && juce::String (c.id) != "meterLeft" && juce::String (c.id) != "meterRight") << c.id;
    }

    // The host's names, in the order a screen reader walks the window; painted texts and the
    // knobs' captions are not stops of their own.
    juce::StringArray titles;
    for (auto* child : editor->getAccessibilityHandler()->getChildren())
        titles.add (child->getTitle());
    EXPECT_EQ (titles.joinIntoString (", "),
               "Chord, Note, Note, Fine, Feedback, Damping, LFO Rate, LFO Depth, Stereo, Mix, Output, Level L, Level R");
    EXPECT_EQ (part ("noteLabel").getAccessibilityHandler(), nullptr);
}

TEST_F (AccessTest, ValuesFollowAutomationAndAreSetThroughTheParameterWithAGesture)
{
    // The host moves the parameters; what a screen reader reads follows.
    set (ParamIDs::note, 45.0f);
    set (ParamIDs::chord, 3.0f);
    set (ParamIDs::feedback, -40.0f);
    set (ParamIDs::output, -6.5f);
    EXPECT_EQ (handler ("display").getValueInterface()->getCurrentValueAsString(), "A2, 110.0 Hz, MENOR, FEEDBACK NEGATIVO (HUECO)");
    EXPECT_EQ (handler ("feedback").getValueInterface()->getCurrentValueAsString(), "-40 %");
    EXPECT_EQ (handler ("chord").getValueInterface()->getCurrentValueAsString(), "MENOR");
    EXPECT_EQ (handler ("output").getValueInterface()->getCurrentValueAsString(), "-6.5 dB");

    editorParts::find<VantrelLadderMeter> (*editor, "meterLeft").setLevelDb (-12.34f);
    auto* level = handler ("meterLeft").getValueInterface();
    EXPECT_EQ (level->getCurrentValueAsString(), "-12.3 dB");
    EXPECT_TRUE (level->isReadOnly());

    // A client sets values: each goes through the parameter as one gesture.
    struct Case
    {
        const char* id;
        std::function<void (juce::AccessibilityValueInterface&)> set;
        const char* parameter;
        float expected;
        const char* text;
    };
    const Case cases[] = {
        { "feedback", [] (auto& v) { v.setValue (42.0); }, "feedback", 42.0f, "42 %" },
        { "lfoRate", [] (auto& v) { v.setValueAsString ("2.5 Hz"); }, "lfoRate", 2.5f, "2.50 Hz" },
        { "note", [] (auto& v) { v.setValueAsString ("Db2"); }, "note", 37.0f, "C#2" },
        { "display", [] (auto& v) { v.setValue (60.0); }, "note", 60.0f, "C4, 261.6 Hz, MENOR" },
        { "chord", [] (auto& v) { v.setValueAsString ("MAYOR"); }, "chord", 2.0f, "MAYOR" },
    };
    for (const auto& c : cases)
    {
        host.clear();
        auto& v = *handler (c.id).getValueInterface();
        c.set (v);
        EXPECT_EQ (value (c.parameter), c.expected) << c.id;
        EXPECT_EQ (host.summary(), processor.apvts.getParameter (c.parameter)->getName (128) + ": begin value end") << c.id;
        EXPECT_EQ (v.getCurrentValueAsString(), c.text) << c.id;
    }

    // A chord name that is not one changes nothing.
    host.clear();
    handler ("chord").getValueInterface()->setValueAsString ("NONE");
    EXPECT_EQ (host.summary(), "");

    // The knobs' ranges and steps, as the host has them.
    const auto range = handler ("output").getValueInterface()->getRange();
    EXPECT_EQ (range.getMinimumValue(), -24.0);
    EXPECT_EQ (range.getMaximumValue(), 12.0);
    EXPECT_NEAR (range.getInterval(), 0.1, 1.0e-6);
}

namespace
{
    // A host context as a plug-in wrapper gives one to the editor: asked for its menu for a
    // parameter, it offers `items` and records where it was asked to show it.
    struct HostMenus : juce::AudioProcessorEditorHostContext
    {
        struct Menu : juce::HostProvidedContextMenu
        {
            explicit Menu (const HostMenus& h) : host (h) {}

            juce::PopupMenu getEquivalentPopupMenu() const override
            {
                juce::PopupMenu m;
                for (const auto& item : host.items)
                    m.addItem (item, [] {});
                return m;
            }

            void showNativeMenu (juce::Point<int> position) const override { host.shownAt.push_back (position); }

            const HostMenus& host;
        };

        std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* p) const override
        {
            askedFor.push_back (p);
            return std::make_unique<Menu> (*this);
        }

        juce::StringArray items;
        mutable std::vector<const juce::AudioProcessorParameter*> askedFor;
        mutable std::vector<juce::Point<int>> shownAt;
    };

    // The plug-in's own popup menus on screen, as a screen reader finds them: each menu's items.
    std::vector<std::vector<juce::AccessibilityHandler*>> openMenus()
    {
        std::vector<std::vector<juce::AccessibilityHandler*>> menus;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* h = desktop.getComponent (i)->getAccessibilityHandler();
                h != nullptr && h->getRole() == juce::AccessibilityRole::popupMenu)
            {
                menus.emplace_back();
                for (auto* child : h->getChildren())
                    if (child->getRole() == juce::AccessibilityRole::menuItem)
                        menus.back().push_back (child);
            }
        return menus;
    }
}

// A right-click on a control asks the host for its menu for the control's parameter and has the
// host show it; with no host menu, or an empty one, the plug-in's own small menu opens instead.
TEST_F (AccessTest, ARightClickOpensTheHostsMenuForTheParameterOrOurOwn)
{
    // Through the window, as the windowing system delivers a click: the press focuses what was
    // clicked (a popup menu stays open only while something of the plug-in's has the focus), and the
    // release comes at once, before the menu could take it for a choice.
    auto rightClick = [this] (juce::Component& c)
    {
        auto* peer = editor->getPeer();
        const auto at = peer->globalToLocal (c.localPointToGlobal (c.getLocalBounds().getCentre().toFloat()));
        const auto now = juce::Time::currentTimeMillis();
        for (const auto buttons : { juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::noModifiers })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (buttons),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
        runMessageLoopFor (50);
    };
    const auto menuOpens = [] { return runMessageLoopUntil ([] { return openMenus().size() == 1; }, 5000); };
    const auto menusClose = [] { return runMessageLoopUntil ([] { return openMenus().empty(); }, 5000); };

    const std::pair<const char*, const char*> controls[] = {
        { "note", "note" }, { "display", "note" }, { "chord", "chord" }, { "feedback", "feedback" }, { "output", "output" },
    };

    HostMenus hostMenus;
    hostMenus.items = { "Automate", "MIDI Learn", "Enter Value" };
    editor->setHostContext (&hostMenus);

    for (const auto& [control, parameter] : controls)
    {
        const auto before = value (parameter);
        host.clear();
        hostMenus.askedFor.clear();
        hostMenus.shownAt.clear();

        rightClick (part (control));
        ASSERT_EQ (hostMenus.askedFor.size(), 1u) << control;
        EXPECT_EQ (hostMenus.askedFor[0], processor.apvts.getParameter (parameter)) << control;
        ASSERT_EQ (hostMenus.shownAt.size(), 1u) << control;
        EXPECT_TRUE (openMenus().empty()) << control << ": the host shows its own menu";
        EXPECT_EQ (value (parameter), before) << control;
        EXPECT_EQ (host.summary(), "") << control;
    }

    // A host whose menu has nothing in it, and no host context at all: our own menu.
    for (const auto withHost : { true, false })
    {
        hostMenus.items.clear();
        editor->setHostContext (withHost ? &hostMenus : nullptr);
        hostMenus.shownAt.clear();
        const auto what = juce::String (withHost ? "an empty host menu" : "no host context");

        // On a knob: the default value, and typing a value into the knob's box.
        set (ParamIDs::feedback, -20.0f);
        host.clear();
        rightClick (part ("feedback"));
        EXPECT_TRUE (hostMenus.shownAt.empty()) << what;
        ASSERT_TRUE (menuOpens()) << what;
        auto menus = openMenus();
        ASSERT_EQ (menus[0].size(), 2u) << what;
        EXPECT_EQ (menus[0][0]->getTitle(), juce::String::fromUTF8 ("Valor por defecto: 85 %")) << what;
        EXPECT_EQ (menus[0][1]->getTitle(), juce::String::fromUTF8 ("Escribir un valor\xe2\x80\xa6")) << what;
        EXPECT_EQ (host.summary(), "") << what << ": opening the menu changes nothing";

        menus[0][0]->getActions().invoke (juce::AccessibilityActionType::press);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (value (ParamIDs::feedback) - 85.0f) < 1.0e-3f; }, 5000)) << what;
        EXPECT_EQ (host.summary(), "Feedback: begin value end") << what;
        EXPECT_TRUE (menusClose()) << what;

        rightClick (part ("note"));
        ASSERT_TRUE (menuOpens()) << what;
        menus = openMenus();
        ASSERT_EQ (menus[0].size(), 2u) << what;
        EXPECT_EQ (menus[0][0]->getTitle(), juce::String::fromUTF8 ("Valor por defecto: A3")) << what;
        menus[0][1]->getActions().invoke (juce::AccessibilityActionType::press);
        const auto typingBox = [] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()); };
        runMessageLoopUntil ([&] { return typingBox() != nullptr; }, 5000);
        auto* box = typingBox();
        ASSERT_NE (box, nullptr) << what << ": typing goes to the Note knob's value box";
        EXPECT_TRUE (part ("note").isParentOf (box)) << what;
        EXPECT_EQ (box->getText(), "A3") << what;
        EXPECT_TRUE (menusClose()) << what;

        // Typed and entered there, a note's name sets the note.
        box->setText ("Db2");
        host.clear();
        box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        runMessageLoopFor (50);
        EXPECT_EQ (value (ParamIDs::note), 37.0f) << what;
        EXPECT_EQ (host.summary(), "Note: begin value end") << what;
        set (ParamIDs::note, 57.0f);

        // On the display, the same for the note; on the chord selector, only the default.
        rightClick (part ("display"));
        ASSERT_TRUE (menuOpens()) << what;
        EXPECT_EQ (openMenus()[0].size(), 2u) << what;
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (menusClose()) << what;

        rightClick (part ("chord"));
        ASSERT_TRUE (menuOpens()) << what;
        menus = openMenus();
        ASSERT_EQ (menus[0].size(), 1u) << what;
        EXPECT_EQ (menus[0][0]->getTitle(), juce::String::fromUTF8 ("Valor por defecto: UNISONO")) << what;
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (menusClose()) << what;
    }
    editor->setHostContext (nullptr);
}
