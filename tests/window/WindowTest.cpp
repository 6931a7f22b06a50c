// The built bundle hosted as a DAW hosts it, its editor in a real X window, driven by a real
// pointer and keyboard (xdotool): drag the teeth display to retune, hover the chord selector, turn
// a knob and double-click it back, Tab to the display and a knob and work them with keys (the host
// hearing one gesture per key, and per held key), resize the window to its limits, and read the
// screen's pixels back.
// Runs under Xvfb; prints one line per check and exits non-zero when any fails.

#include "Desktop.h"
#include "PluginHost.h"
#include "support/BuildPaths.h"
#include "support/GestureRecorder.h"
#include "ui/Palette.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <tuple>

namespace
{
    int failures = 0;

    void check (bool ok, const juce::String& what)
    {
        std::cout << (ok ? "ok   " : "FAIL ") << what << std::endl;
        failures += ok ? 0 : 1;
    }

    juce::String n (int v) { return juce::String (v); }

    // A command line's words, split at spaces.
    juce::StringArray splitWords (const juce::String& line) { return juce::StringArray::fromTokens (line, " ", ""); }

    // A list of steps run one after another from the message loop; a step that returns false is
    // polled again on the next tick (waiting for the pointer tool to finish, say).
    struct Script
    {
        using Step = std::function<bool()>;
        std::vector<Step> steps;
        size_t next = 0;
        juce::uint32 stepStarted = 0;

        void add (Step s) { steps.push_back (std::move (s)); }

        void wait (int ms)
        {
            add ([this, ms] { return juce::Time::getMillisecondCounter() - stepStarted >= (juce::uint32) ms; });
        }

        // A check of something the window shows or the host sees once the pointer's events have been
        // handled and painted: polled each tick until it holds, and failed if it still does not after
        // `ms` (a loaded machine can take several frames).
        void expect (std::function<bool()> holds, std::function<juce::String()> what, int ms = 3000)
        {
            add (
                [this, holds, what, ms]
                {
                    const auto ok = holds();
                    if (! ok && juce::Time::getMillisecondCounter() - stepStarted < (juce::uint32) ms)
                        return false;
                    check (ok, what());
                    return true;
                });
        }

        // Runs xdotool with the words the function gives when the step starts, then waits for it.
        //
        // The plug-in's window has its own X connection, and the framework (JUCE 8) handles its
        // events only when that connection's socket has something to read: an event Xlib read
        // into its queue during a reply (taking keyboard focus asks the server for some) waits
        // for the next one. On a desktop the next one soon comes; on a bare X server nothing else
        // arrives, so every run ends with a nudge of the pointer there and back.
        void pointer (std::function<juce::StringArray()> words)
        {
            auto process = std::make_shared<juce::ChildProcess>();
            auto started = std::make_shared<bool> (false);
            add (
                [process, started, words]
                {
                    if (! *started)
                    {
                        juce::StringArray args { "xdotool" };
                        args.addArray (words());
                        args.addArray (
                            { "sleep", "0.1", "mousemove_relative", "1", "0", "sleep", "0.05", "mousemove_relative", "--", "-1", "0" });
                        *started = true;
                        check (process->start (args, 0), "xdotool runs: " + args.joinIntoString (" "));
                    }
                    return ! process->isRunning();
                });
        }

        // True when every step has run; a step is abandoned after ten seconds.
        bool tick()
        {
            if (next >= steps.size())
                return true;
            if (stepStarted == 0)
                stepStarted = juce::Time::getMillisecondCounter();
            const auto timedOut = juce::Time::getMillisecondCounter() - stepStarted > 10000;
            if (steps[next]() || timedOut)
            {
                if (timedOut)
                    check (false, "step " + juce::String ((int) next) + " finished in time");
                ++next;
                stepStarted = 0;
            }
            return next >= steps.size();
        }
    };
}

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;

    juce::String error;
    auto desktop = vorl::Desktop::open (error);
    if (desktop == nullptr)
    {
        std::cout << "FAIL " << error << std::endl;
        return 1;
    }

    auto loaded = vorl::loadBundle (vorl::defaultBundle(), 48000.0, 512, error);
    if (loaded.instance == nullptr)
    {
        std::cout << "FAIL " << error << std::endl;
        return 1;
    }

    auto& plugin = *loaded.instance;

    // Steady noise at about -12 dB, so the meters show a level whose bottom segments are lit.
    plugin.setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin.prepareToPlay (48000.0, 512);
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random rng (3);
        for (int block = 0; block < 20; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, (rng.nextFloat() - 0.5f) * 0.5f);
            plugin.processBlock (buffer, midi);
        }
    }

    // What the host sees of a parameter, in the plug-in's own units, snapped to the parameter's steps
    // (whole semitones and percent for the ones checked here, so they compare as whole numbers).
    auto hostValue = [&] (const juce::String& id)
    {
        auto* hosted = vorl::findParameter (plugin, id);
        const auto* entry = ParameterSpec::find (id.toStdString());
        return hosted != nullptr && entry != nullptr ? vorl::plainValue (*hosted, *entry) : -1.0e9f;
    };

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cout << "FAIL the hosted plug-in opened no editor" << std::endl;
        return 1;
    }

    // The host hands the desktop's scale to the plug-in, as a DAW does on a scaled desktop; the
    // hosted editor then takes that many screen pixels per point of its own layout.
    const auto scale = desktop->scale();
    editor->setScaleFactor ((float) scale);
    std::cout << "desktop scale " << scale << std::endl;

    const juce::Point<int> windowAt (40, 40);
    vorl::EditorWindow window (*desktop, *editor, windowAt);

    // Screen pixels for a length in the editor's layout, and the screen pixel at the middle of a
    // point of its layout (at 980 x 600 unless said otherwise).
    auto px = [scale] (int length) { return juce::roundToInt (length * scale); };
    auto onScreen = [&] (int x, int y)
    { return editor->getScreenPosition() + juce::Point<int> ((int) std::floor ((x + 0.5) * scale), (int) std::floor ((y + 0.5) * scale)); };
    auto pixelAt = [&] (int x, int y) { return desktop->grab ({ onScreen (x, y).x, onScreen (x, y).y, 1, 1 }).getPixelAt (0, 0); };

    Script script;
    script.wait (800); // mapped and painted

    script.add (
        [&]
        {
            check (editor->getWidth() == px (980) && editor->getHeight() == px (600),
                   "the editor opens at 980 x 600 points, " + n (px (980)) + " x " + n (px (600)) + " pixels (got " + n (editor->getWidth())
                       + " x " + n (editor->getHeight()) + ")");
            check (pixelAt (18, 18) != pixelAt (40, 18), "a screw head at the top left");
            check (pixelAt (36, 200) == juce::Colour (0xff0a0c10), "the teeth display's background");
            check (pixelAt (896, 92 + 450 - 5) == juce::Colour (0xffffc46a), "the left meter's bottom segment is lit in amber");
            return true;
        });

    // Crisp at the desktop's scale: the text drawn at the scaled size, not the picture at 1x
    // enlarged. Text drawn s times larger keeps an anti-aliased rim about one pixel wide around
    // glyphs s times larger, so the share of partly inked pixels falls about as 1 / s; an enlarged
    // picture would keep it, its rim growing with the glyphs. Compared here with the same label
    // (FEEDBACK) shown at 1x in the same window.
    if (scale > 1.0)
    {
        auto rimShare = [&] (double s)
        {
            const auto topLeft = editor->getScreenPosition() + juce::Point<int> (juce::roundToInt (320 * s), juce::roundToInt (439 * s));
            const auto image = desktop->grab ({ topLeft.x, topLeft.y, juce::roundToInt (75 * s), juce::roundToInt (16 * s) });
            float lo = 1.0f, hi = 0.0f;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    lo = std::min (lo, image.getPixelAt (x, y).getPerceivedBrightness());
                    hi = std::max (hi, image.getPixelAt (x, y).getPerceivedBrightness());
                }
            int full = 0, partial = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto ink = (image.getPixelAt (x, y).getPerceivedBrightness() - lo) / std::max (hi - lo, 1.0e-3f);
                    full += ink > 0.9f ? 1 : 0;
                    partial += ink > 0.1f && ink <= 0.9f ? 1 : 0;
                }
            return full > 0 ? (double) partial / full : 1.0e9;
        };

        auto scaled = std::make_shared<double> (0.0);
        script.add (
            [&, scaled, rimShare]
            {
                *scaled = rimShare (scale);
                editor->setScaleFactor (1.0f);
                return true;
            });
        script.wait (800);
        script.add (
            [&, scaled, rimShare]
            {
                const auto unscaled = rimShare (1.0);
                check (*scaled < unscaled * (1.0 / scale + 0.2),
                       "text is drawn at the scaled size: partly inked pixels per fully inked one " + juce::String (*scaled, 3) + " at "
                           + juce::String (scale) + "x, " + juce::String (unscaled, 3) + " at 1x");
                editor->setScaleFactor ((float) scale);
                return true;
            });
        script.wait (800);
        script.add (
            [&]
            {
                check (editor->getWidth() == px (980) && editor->getHeight() == px (600), "back at the desktop's scale");
                return true;
            });
    }

    // Drag the teeth display 45 px to the right: three semitones up, 57 -> 60.
    script.pointer (
        [&]
        {
            const auto p = onScreen (32 + 409, 90 + 150);
            return splitWords ("mousemove " + n (p.x) + " " + n (p.y) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " + n (p.x + px (20))
                               + " " + n (p.y + px (9)) + " sleep 0.1 mousemove " + n (p.x + px (45)) + " " + n (p.y + px (3))
                               + " sleep 0.1 mouseup 1");
        });
    script.expect ([&] { return juce::roundToInt (hostValue ("note")) == 60; },
                   [&] { return "the host sees note 60 after a 45-px drag (got " + juce::String (hostValue ("note")) + ")"; });
    script.expect ([&] { return vorl::findParameter (plugin, "note")->getCurrentValueAsText() == "C4"; },
                   [] { return juce::String ("the host shows it as C4"); });

    // Hover the chord selector's arrow end: the outline turns to the soft accent; away, back to dim.
    const juce::Point<int> chordOutline (32, 454 + 15);
    script.pointer (
        [&]
        {
            const auto p = onScreen (32 + 130 - 9, 454 + 15);
            return juce::StringArray { "mousemove", n (p.x), n (p.y) };
        });
    script.expect ([&] { return pixelAt (chordOutline.x, chordOutline.y) == juce::Colour (0xffe8a65c); },
                   [&] {
                       return "hovered chord box outline is the soft accent (got "
                              + pixelAt (chordOutline.x, chordOutline.y).toDisplayString (false) + ")";
                   });
    script.pointer (
        [&]
        {
            const auto p = onScreen (500, 250);
            return juce::StringArray { "mousemove", n (p.x), n (p.y) };
        });
    script.expect ([&] { return pixelAt (chordOutline.x, chordOutline.y) == Palette::dim; },
                   [&]
                   {
                       return "the outline returns to dim when the pointer leaves (got "
                              + pixelAt (chordOutline.x, chordOutline.y).toDisplayString (false) + ")";
                   });

    // The feedback knob (third cell, x 320 ... 395): drag up to raise it, double-click to restore 85.
    const auto knob = onScreen (320 + 37, 455 + 38);
    script.pointer (
        [&]
        {
            return splitWords ("mousemove " + n (knob.x) + " " + n (knob.y) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " + n (knob.x)
                               + " " + n (knob.y - px (30)) + " sleep 0.1 mousemove " + n (knob.x) + " " + n (knob.y - px (60))
                               + " sleep 0.1 mouseup 1");
        });
    script.expect ([&] { return hostValue ("feedback") > 85.0f; },
                   [&] { return "dragging the feedback knob up raises it (host sees " + juce::String (hostValue ("feedback")) + ")"; });
    script.pointer (
        [&] {
            return juce::StringArray {
                "mousemove", n (knob.x), n (knob.y), "sleep", "0.2", "click", "--repeat", "2", "--delay", "80", "1"
            };
        });
    script.expect ([&] { return juce::roundToInt (hostValue ("feedback")) == 85; },
                   [&] { return "double-clicking the knob restores 85 (host sees " + juce::String (hostValue ("feedback")) + ")"; });

    // The keyboard, from the feedback knob the double-click focused (without a ring: that is for
    // the keyboard): Shift+Tab three times reaches the display, ringed in the accent; Right
    // retunes a semitone as one gesture; Shift+Tab rings the chord selector and Tab the display
    // again; three Tabs reach the feedback knob, where Up held down is one gesture however many
    // times it repeats. The host's events may trail the keys, so each check counts the events of
    // its own parameter since the keys were sent.
    GestureRecorder host (plugin);
    const juce::Colour accent (0xffd9862b); // the plug-in's accent (this program's palette is not the plug-in's)
    auto gestures = [&] (const juce::String& name)
    {
        int begins = 0, values = 0, ends = 0;
        for (const auto& e : host.events)
            if (e.parameter == name)
                (e.kind == GestureRecorder::Kind::begin ? begins : e.kind == GestureRecorder::Kind::value ? values : ends)++;
        return std::make_tuple (begins, values, ends);
    };
    script.pointer ([&] { return splitWords ("key shift+Tab shift+Tab shift+Tab"); });
    script.expect ([&] { return pixelAt (32 + 1, 90 + 150) == accent; },
                   [&] {
                       return "Shift+Tab reaches the display, ringed in the accent (got "
                              + pixelAt (32 + 1, 90 + 150).toDisplayString (false) + ")";
                   });
    script.add (
        [&]
        {
            host.clear();
            return true;
        });
    script.pointer ([&] { return splitWords ("key Right"); });
    script.expect ([&] { return juce::roundToInt (hostValue ("note")) == 61 && gestures ("Note") == std::make_tuple (1, 1, 1); },
                   [&] { return "Right on the display: note 61 as one gesture (host heard " + host.summary() + ")"; }, 8000);
    script.pointer ([&] { return splitWords ("key shift+Tab"); });
    script.expect ([&] { return pixelAt (32, 454 + 15) == accent; },
                   [&] { return "Shift+Tab rings the chord selector (got " + pixelAt (32, 454 + 15).toDisplayString (false) + ")"; });
    script.pointer ([&] { return splitWords ("key Tab"); });
    script.expect ([&] { return pixelAt (32 + 1, 90 + 150) == accent; },
                   [&] { return "Tab rings the display again (got " + pixelAt (32 + 1, 90 + 150).toDisplayString (false) + ")"; });
    script.add (
        [&]
        {
            host.clear();
            return true;
        });
    script.pointer ([&] { return splitWords ("key Tab Tab Tab sleep 0.2 keydown Up sleep 0.8 keyup Up"); });
    script.expect (
        [&]
        {
            const auto [begins, values, ends] = gestures ("Feedback");
            return hostValue ("feedback") > 86.0f && begins == 1 && values >= 2 && ends == 1;
        },
        [&] { return "Up held on the feedback knob: " + juce::String (hostValue ("feedback")) + " %, the host heard " + host.summary(); },
        8000);

    // The Note knob's value box (first cell): a click opens it, and a note typed by name sets it.
    const auto noteBox = onScreen (170 + 37, 455 + 93 - 8);
    script.pointer (
        [&] { return splitWords ("mousemove " + n (noteBox.x) + " " + n (noteBox.y) + " sleep 0.1 click 1 sleep 0.3 key shift+d b 2"); });
    script.pointer ([&] { return splitWords ("key Return"); });
    script.expect ([&] { return juce::roundToInt (hostValue ("note")) == 37; },
                   [&] { return "\"Db2\" typed into the Note box sets note 37 (host sees " + juce::String (hostValue ("note")) + ")"; });
    script.expect ([&] { return vorl::findParameter (plugin, "note")->getCurrentValueAsText() == "C#2"; },
                   [] { return juce::String ("the host shows it as C#2"); });

    // A double-click opens it too, with the whole value selected: the second click must not leave
    // one word of "C#2" selected for "E2" to be typed beside.
    script.pointer (
        [&]
        {
            return splitWords ("mousemove " + n (noteBox.x) + " " + n (noteBox.y)
                               + " sleep 0.1 click --repeat 2 --delay 60 1 sleep 0.3 key shift+e 2");
        });
    script.pointer ([&] { return splitWords ("key Return"); });
    script.expect ([&] { return juce::roundToInt (hostValue ("note")) == 40; },
                   [&] {
                       return "\"E2\" typed after a double-click on the Note box sets note 40 (host sees "
                              + juce::String (hostValue ("note")) + ")";
                   });

    // A right-click on the feedback knob: JUCE's hosting offers an empty menu, so the plug-in's own
    // opens at the pointer, in front of the window; a click on its first item, the default value,
    // sets it as one gesture.
    const auto besideMenu = knob + juce::Point<int> (px (30), px (12));
    auto underMenu = std::make_shared<juce::Colour>();
    script.add (
        [&, underMenu]
        {
            *underMenu = desktop->grab ({ besideMenu.x, besideMenu.y, 1, 1 }).getPixelAt (0, 0);
            host.clear();
            return true;
        });
    script.pointer ([&] { return splitWords ("mousemove " + n (knob.x) + " " + n (knob.y) + " sleep 0.1 click 3"); });
    script.expect (
        [&, underMenu] {
            return desktop->grab ({ besideMenu.x, besideMenu.y, 1, 1 }).getPixelAt (0, 0) != *underMenu;
        },
        [&] { return juce::String ("a right-click on a knob opens a menu at the pointer"); });
    script.expect ([&] { return host.events.empty(); }, [&] { return "opening the menu sends the host nothing (" + host.summary() + ")"; });
    script.pointer ([&] { return splitWords ("mousemove " + n (besideMenu.x) + " " + n (besideMenu.y) + " sleep 0.2 click 1"); });
    script.expect ([&] { return juce::roundToInt (hostValue ("feedback")) == 85 && gestures ("Feedback") == std::make_tuple (1, 1, 1); },
                   [&] { return "its first item restores 85 as one gesture (host heard " + host.summary() + ")"; });

    // The size limits, as a host resizing its window would ask.
    struct Size
    {
        int width, height;
        juce::Point<int> meterBottom; // inside the left meter's bottom segment
    };
    for (auto size : { Size { 860, 540, { 762 + 14, 92 + 390 - 5 } }, Size { 1600, 1000, { 1502 + 14, 92 + 850 - 5 } } })
    {
        script.add (
            [&, size]
            {
                editor->setSize (px (size.width), px (size.height));
                return true;
            });
        script.wait (800);
        script.add (
            [&, size]
            {
                const auto label = juce::String (size.width) + " x " + juce::String (size.height);
                check (editor->getWidth() == px (size.width) && editor->getHeight() == px (size.height), "the editor resizes to " + label);
                check (pixelAt (size.width - 19, size.height - 19) != pixelAt (size.width - 40, size.height - 19),
                       "a screw head at the bottom right at " + label);
                check (pixelAt (36, 200) == juce::Colour (0xff0a0c10), "the teeth display's background at " + label);
                check (pixelAt (size.meterBottom.x, size.meterBottom.y) == juce::Colour (0xffffc46a),
                       "the left meter's bottom segment at " + label);
                desktop->grab (editor->getScreenBounds());
                return true;
            });
    }

    script.add (
        [&]
        {
            const auto dir = juce::File (juce::String::fromUTF8 (vorl::test::artefactsDir()));
            dir.createDirectory();
            const auto file = dir.getChildFile ("window-1600x1000.png");
            file.deleteFile();
            if (auto stream = file.createOutputStream())
                juce::PNGImageFormat().writeImageToStream (desktop->grab (editor->getScreenBounds()), *stream);
            return true;
        });

    const auto finished = vorl::runMessageLoopUntil ([&] { return script.tick(); }, 120000);
    check (finished, "the whole script ran");

    // The size the window was left at stays with the instance and its saved state: the editor
    // reopens at it, and so does that of an instance the state is restored into.
    juce::MemoryBlock state;
    plugin.getStateInformation (state);

    plugin.editorBeingDeleted (editor.get());
    editor.reset();

    auto sizeOfNewEditor = [] (juce::AudioPluginInstance& instance)
    {
        std::unique_ptr<juce::AudioProcessorEditor> reopened (instance.createEditorIfNeeded());
        const auto size = reopened == nullptr ? juce::Point<int>() : juce::Point<int> (reopened->getWidth(), reopened->getHeight());
        if (reopened != nullptr)
            instance.editorBeingDeleted (reopened.get());
        return size;
    };
    const auto reopened = sizeOfNewEditor (plugin);
    check (reopened == juce::Point<int> (1600, 1000), "the editor reopens at 1600 x 1000 (got " + reopened.toString() + ")");

    auto restored = vorl::loadBundle (vorl::defaultBundle(), 48000.0, 512, error);
    if (restored.instance != nullptr)
    {
        restored.instance->setStateInformation (state.getData(), (int) state.getSize());
        const auto size = sizeOfNewEditor (*restored.instance);
        check (size == juce::Point<int> (1600, 1000),
               "an instance the state is restored into opens at 1600 x 1000 (got " + size.toString() + ")");
    }
    else
        check (false, "a second instance loads: " + error);

    plugin.releaseResources();

    std::cout << (failures == 0 ? "all window checks passed" : juce::String (failures) + " window checks failed") << std::endl;
    return failures == 0 ? 0 : 1;
}
