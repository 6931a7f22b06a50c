// The editor in a real X window, driven by a real pointer (xdotool), as a user drives it: drag the
// teeth display to retune, hover the chord selector, turn a knob and double-click it back.
// Runs under Xvfb; exits non-zero with one line per failed check.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/EditorInspector.h"
#include "ui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <functional>
#include <iostream>

namespace
{
    class EditorWindow : public juce::DocumentWindow
    {
    public:
        explicit EditorWindow (juce::Component* content) : juce::DocumentWindow ("Vantrel Vorl", juce::Colours::black, 0, false)
        {
            setUsingNativeTitleBar (false);
            setTitleBarHeight (0);
            setContentNonOwned (content, true);
            setTopLeftPosition (40, 40);
            addToDesktop (0);
            setVisible (true);
        }
    };

    // A list of steps run one after the other from the message loop; a step that returns false
    // is polled again on the next tick (waiting for the pointer tool to finish, say).
    class Script : private juce::Timer
    {
    public:
        using Step = std::function<bool()>;

        void add (Step s) { steps.push_back (std::move (s)); }
        void start() { startTimer (50); }

        int failures = 0;

        void check (bool ok, const juce::String& what)
        {
            std::cout << (ok ? "ok   " : "FAIL ") << what << std::endl;
            failures += ok ? 0 : 1;
        }

    private:
        std::vector<Step> steps;
        size_t next = 0;
        int ticksOnStep = 0;

        void timerCallback() override
        {
            if (next >= steps.size())
            {
                stopTimer();
                juce::MessageManager::getInstance()->stopDispatchLoop();
                return;
            }

            if (steps[next]() || ++ticksOnStep > 200)
            {
                if (ticksOnStep > 200)
                    check (false, "step " + juce::String ((int) next) + " timed out");
                ++next;
                ticksOnStep = 0;
            }
        }
    };

    juce::ChildProcess pointer;

    // Starts xdotool with the given command words; the step finishes when it has exited.
    Script::Step runPointer (std::function<juce::StringArray()> words)
    {
        auto started = std::make_shared<bool> (false);
        return [words, started]
        {
            if (! *started)
            {
                juce::StringArray args { "xdotool" };
                args.addArray (words());
                *started = pointer.start (args, 0);
                if (! *started)
                    std::cout << "FAIL cannot run xdotool" << std::endl;
                return ! *started;
            }
            return ! pointer.isRunning();
        };
    }

    Script::Step wait (int ms)
    {
        auto until = std::make_shared<juce::uint32> (0);
        return [ms, until]
        {
            if (*until == 0)
                *until = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
            return juce::Time::getMillisecondCounter() >= *until;
        };
    }

    juce::String n (int v) { return juce::String (v); }
}

int main()
{
    // The virtual X server runs no window manager, so the atoms a window manager would create do
    // not exist yet, and the framework's window code asks for some of them. Creating them here (and
    // holding the connection, so the server keeps them) makes the bare server look like a desktop.
    auto* x = XOpenDisplay (nullptr);
    if (x == nullptr)
    {
        std::cout << "FAIL no X display (run under xvfb-run)" << std::endl;
        return 1;
    }
    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                        "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
                        "_MOTIF_WM_HINTS", "_NET_ACTIVE_WINDOW" })
        XInternAtom (x, name, False);
    XSync (x, False);

    juce::ScopedJuceInitialiser_GUI gui;

    VantrelVorlProcessor processor;
    std::unique_ptr<VantrelVorlEditor> editor (static_cast<VantrelVorlEditor*> (processor.createEditor()));
    EditorInspector inside { *editor };
    EditorWindow window (editor.get());

    auto raw = [&] (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); };
    auto centreOf = [] (juce::Component& c) { return c.getScreenBounds().getCentre(); };

    Script script;
    auto& feedback = inside.knobs()[2]->slider;

    script.add (wait (700)); // the window is mapped and painted

    // Drag the teeth display 45 px to the right: three semitones up, 57 -> 60.
    script.add (runPointer ([&]
    {
        const auto p = centreOf (inside.display());
        return juce::StringArray { "mousemove", n (p.x), n (p.y), "sleep", "0.1", "mousedown", "1", "sleep", "0.1",
                                   "mousemove", n (p.x + 20), n (p.y + 9), "sleep", "0.1", "mousemove", n (p.x + 45), n (p.y + 3),
                                   "sleep", "0.1", "mouseup", "1" };
    }));
    script.add (wait (200));
    script.add ([&]
    {
        script.check (raw (ParamIDs::note) == 60.0f, "dragging the display 45 px right sets note 60 (got " + juce::String (raw (ParamIDs::note)) + ")");
        script.check (inside.knobs()[0]->slider.getValue() == 60.0, "the note knob follows the drag");
        return true;
    });

    // Hover the chord selector. Its outline turns to the soft accent while the pointer is over the
    // box itself (the arrow end); the text label inside is a child and does not count. It returns
    // to dim when the pointer leaves.
    auto outline = [&] { return inside.chordBox().createComponentSnapshot (inside.chordBox().getLocalBounds()).getPixelAt (0, 15); };
    auto hover = [&] (std::function<juce::Point<int>()> where)
    {
        script.add (runPointer ([where] { const auto p = where(); return juce::StringArray { "mousemove", n (p.x), n (p.y) }; }));
        script.add (wait (300));
    };

    hover ([&] { return inside.chordBox().getScreenBounds().getCentre().withX (inside.chordBox().getScreenBounds().getRight() - 9); });
    script.add ([&] { script.check (outline() == Palette::accentSoft, "chord box outline over its arrow is the soft accent (got " + outline().toDisplayString (true) + ")"); return true; });
    hover ([&] { return inside.chordBox().getScreenBounds().getCentre().withX (inside.chordBox().getScreenBounds().getX() + 30); });
    script.add ([&] { script.check (outline() == Palette::dim, "chord box outline over its text label stays dim"); return true; });
    hover ([&] { return centreOf (inside.display()); });
    script.add ([&] { script.check (outline() == Palette::dim, "chord box outline returns to dim when the pointer leaves"); return true; });

    // Turn the feedback knob up by dragging upwards, then double-click it back to its default.
    script.add (runPointer ([&]
    {
        const auto p = centreOf (feedback).translated (0, -9);
        return juce::StringArray { "mousemove", n (p.x), n (p.y), "sleep", "0.1", "mousedown", "1", "sleep", "0.1",
                                   "mousemove", n (p.x), n (p.y - 30), "sleep", "0.1", "mousemove", n (p.x), n (p.y - 60),
                                   "sleep", "0.1", "mouseup", "1" };
    }));
    script.add (wait (200));
    script.add ([&]
    {
        script.check (raw (ParamIDs::feedback) > 85.0f, "dragging the feedback knob up raises feedback (got " + juce::String (raw (ParamIDs::feedback)) + ")");
        return true;
    });
    script.add (runPointer ([&]
    {
        const auto p = centreOf (feedback).translated (0, -9);
        return juce::StringArray { "mousemove", n (p.x), n (p.y), "sleep", "0.2", "click", "--repeat", "2", "--delay", "80", "1" };
    }));
    script.add (wait (300));
    script.add ([&]
    {
        script.check (raw (ParamIDs::feedback) == 85.0f, "double-clicking the knob restores 85 (got " + juce::String (raw (ParamIDs::feedback)) + ")");
        return true;
    });

    // Keep a picture of the screen for people to look at.
    script.add (runPointer ([] { return juce::StringArray {}; }));
    script.add ([&]
    {
        juce::ChildProcess shot;
        const auto file = juce::File (VORL_ARTEFACTS_DIR).getChildFile ("window.png");
        juce::File (VORL_ARTEFACTS_DIR).createDirectory();
        if (shot.start (juce::StringArray { "import", "-window", "root", file.getFullPathName() }))
            shot.waitForProcessToFinish (10000);
        return true;
    });

    script.start();
    juce::MessageManager::getInstance()->runDispatchLoop();

    window.clearContentComponent();
    editor.reset();

    XCloseDisplay (x);
    std::cout << (script.failures == 0 ? "all window checks passed" : juce::String (script.failures) + " window checks failed") << std::endl;
    return script.failures == 0 ? 0 : 1;
}
