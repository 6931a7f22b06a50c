// What the editor paints, and when: the cached background and the opaque display and meters give
// the pixels of painting every layer directly, and the timer asks for a repaint exactly where
// something changed. A window's peer is stood in for by a recorder of repaint requests and a
// "screen" image that only the requested areas are painted into, as the peer does.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/PlainValues.h"
#include "support/EditorParts.h"
#include "support/Pixels.h"
#include "support/RepaintRecorder.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct EditorPaintTest : public ::testing::Test
    {
        VantrelVorlProcessor processor;
        std::unique_ptr<VantrelVorlEditor> editor { static_cast<VantrelVorlEditor*> (processor.createEditor()) };
        std::unique_ptr<SimulatedWindow> window;

        void setRaw (const juce::String& id, float value) { plainValues::set (processor.apvts, id, value); }

        // Opens the editor at a size in a window on a desktop at some scale, painted whole.
        void open (int width, int height, float desktopScale = 1.0f)
        {
            window.reset();
            editor->setSize (width, height);
            window = std::make_unique<SimulatedWindow> (*editor, desktopScale);
        }

        void resetParameters()
        {
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
        }

        juce::RectangleList<int>& asked() { return window->recorder->dirty; }

        void tickAndFlush()
        {
            editor->refresh();
            window->flush();
        }

        juce::Component& display() { return editorParts::find (*editor, "display"); }
        juce::Component& meter (const char* id) { return editorParts::find (*editor, id); }
    };

    struct State
    {
        const char* name;
        std::function<void (EditorPaintTest&)> apply;
    };

    // How closely a window painted piece by piece must match the same window painted whole: the
    // largest difference of any channel of any pixel. A shape cut by the edge of a repainted area
    // is rasterised over another clip than when painted whole, and its anti-aliased coverage next
    // to that edge can come out a few levels apart (two at most, measured over every change below
    // at 1x, 1.5x and 2x); what a partial repaint can get wrong (a ghost
    // left where a tooth was, a stale caption, a bar left after a chord change, an area missed)
    // differs by far more (TheToleranceCatchesEachKnownFault).
    constexpr int partialRepaintTolerance = 4;

    const State states[] = {
        { "opening", [] (EditorPaintTest&) {} },
        { "mayor-negative-feedback",
          [] (EditorPaintTest& t)
          {
              t.setRaw (ParamIDs::chord, 2.0f);
              t.setRaw (ParamIDs::feedback, -70.0f);
          } },
        { "lfo-mid-sweep",
          [] (EditorPaintTest& t)
          {
              t.setRaw (ParamIDs::chord, 5.0f);
              t.setRaw (ParamIDs::lfoDepth, 100.0f);
              t.processor.displayLfoPhase = 0.9f;
          } },
        { "loud-meters",
          [] (EditorPaintTest& t)
          {
              t.processor.levelLeftDb = -1.0f;
              t.processor.levelRightDb = -7.0f;
          } },
    };
}

// The background comes from an image made once per size and scale, and the display draws its
// corners from it: the pixels must be those of painting every layer directly, as a second editor
// whose display has no backdrop (so paints its still parts itself) shows them.
TEST_F (EditorPaintTest, CachedPaintingGivesThePixelsOfPaintingEveryLayerDirectly)
{
    std::unique_ptr<VantrelVorlEditor> direct (static_cast<VantrelVorlEditor*> (processor.createEditor()));
    editorParts::find<VorlDisplay> (*direct, "display").setBackdrop (nullptr);

    auto paintDirectly = [&direct] (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) direct->getWidth() * scale),
                           juce::roundToInt ((float) direct->getHeight() * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        direct->paintBackground (g);
        for (auto* child : direct->getChildren())
        {
            if (! child->isVisible())
                continue;
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (child->getPosition());
            if (g.reduceClipRegion (child->getLocalBounds()))
                child->paintEntireComponent (g, false);
        }
        return image;
    };

    const std::pair<int, int> sizes[] = { { 860, 540 }, { 980, 600 }, { 1600, 1000 } };

    for (const auto& state : states)
    {
        state.apply (*this);
        editor->refresh();
        direct->refresh();

        for (const auto& [width, height] : sizes)
            for (const auto scale : { 1.0f, 1.5f, 2.0f })
            {
                editor->setSize (width, height);
                direct->setSize (width, height);
                const auto cached = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
                const auto painted = paintDirectly (scale);
                const auto where =
                    juce::String (state.name) + " " + juce::String (width) + "x" + juce::String (height) + " at " + juce::String (scale);

                EXPECT_EQ (pixels::largestDifference (cached, painted), 0)
                    << where << ", differing in " << pixels::differingArea (cached, painted).toString();
                if (scale < 1.25f && width == 980)
                    pixels::keep (cached, "editor-" + juce::String (state.name));
            }
    }
}

TEST_F (EditorPaintTest, WithNothingChangingASecondOfTicksAsksForNoRepaint)
{
    setRaw (ParamIDs::lfoDepth, 100.0f); // depth alone moves nothing while no audio runs
    processor.levelLeftDb = -12.0f;
    open (980, 600);
    tickAndFlush();

    for (int i = 0; i < 30; ++i)
    {
        editor->refresh();
        EXPECT_TRUE (asked().isEmpty()) << i << ": " << asked().getBounds().toString();
        window->flush();
    }
}

TEST_F (EditorPaintTest, AMovingLfoRepaintsOnlyTheTeethAndAtDepthZeroNothing)
{
    setRaw (ParamIDs::lfoDepth, 100.0f);
    open (1600, 1000);
    const auto displayBounds = display().getBounds();
    EXPECT_TRUE (display().isOpaque()); // so repainting it never repaints the faceplate

    // Everything a moving tooth can cover: from its bar's centre line down to the plot's bottom.
    const auto plot = VorlDisplay::plotFor ((float) displayBounds.getWidth(), (float) displayBounds.getHeight());
    const auto barTop = VorlDisplay::barArea ((float) displayBounds.getWidth(), (float) displayBounds.getHeight(), 0).getCentreY();
    const auto teethBand = juce::Rectangle<int> (0, (int) barTop - 1, displayBounds.getWidth(), (int) (plot.bottom - barTop) + 2)
                           + displayBounds.getPosition();

    for (int i = 0; i < 30; ++i)
    {
        processor.displayLfoPhase = 0.2f * (float) (i + 1);
        editor->refresh();
        EXPECT_TRUE (teethBand.contains (asked().getBounds())) << i << ": " << asked().getBounds().toString();

        // The default A3 comb has ten teeth below 2400 Hz; a step of the phase moves each a few
        // pixels, so a frame asks for a small part of the display.
        int area = 0;
        for (const auto& r : asked())
            area += r.getWidth() * r.getHeight();
        EXPECT_GT (area, 0) << i;
        EXPECT_LT (area, displayBounds.getWidth() * displayBounds.getHeight() / 10) << i;
        window->flush();
    }

    // With no depth the phase does not move the picture.
    setRaw (ParamIDs::lfoDepth, 0.0f);
    tickAndFlush();
    for (int i = 0; i < 30; ++i)
    {
        processor.displayLfoPhase = 0.2f * (float) i;
        editor->refresh();
        EXPECT_TRUE (asked().isEmpty()) << i;
    }
}

// Which areas of the display a tick asks for after each kind of change (in the display's
// coordinates): the moving teeth's old and new places, the caption when its text changes, the bars
// that come or go with a chord, and nothing at all when only the meters move.
TEST_F (EditorPaintTest, ATickAsksOnlyForTheAreasThatChanged)
{
    setRaw (ParamIDs::lfoDepth, 100.0f);
    processor.displayLfoPhase = 0.3f;
    open (980, 600);
    tickAndFlush();

    const auto bounds = display().getBounds();
    const auto width = (float) bounds.getWidth(), height = (float) bounds.getHeight();
    const auto caption = VorlDisplay::captionArea (width, height).getSmallestIntegerContainer();
    const auto plot = VorlDisplay::plotFor (width, height);

    struct Change
    {
        const char* what;
        std::function<void (EditorPaintTest&)> apply;
        bool caption;
        std::vector<int> newBars;
    };

    const Change changes[] = {
        { "lfo phase", [] (EditorPaintTest& t) { t.processor.displayLfoPhase = 0.5f; }, false, {} },
        { "fine", [] (EditorPaintTest& t) { t.setRaw (ParamIDs::fine, 20.0f); }, true, {} },
        { "damping", [] (EditorPaintTest& t) { t.setRaw (ParamIDs::damping, 80.0f); }, false, {} },
        { "feedback sign", [] (EditorPaintTest& t) { t.setRaw (ParamIDs::feedback, -50.0f); }, true, {} },
        { "chord MAYOR", [] (EditorPaintTest& t) { t.setRaw (ParamIDs::chord, 2.0f); }, true, { 1, 2 } },
        { "chord SEPTIMA", [] (EditorPaintTest& t) { t.setRaw (ParamIDs::chord, 5.0f); }, true, { 3 } },
        { "meters only",
          [] (EditorPaintTest& t)
          {
              t.processor.levelLeftDb = -2.0f;
              t.processor.levelRightDb = -20.0f;
          },
          false,
          {} },
    };

    for (const auto& change : changes)
    {
        change.apply (*this);
        editor->refresh();

        juce::RectangleList<int> inDisplay;
        for (const auto& r : asked())
            if (r.intersects (bounds))
                inDisplay.add (r.getIntersection (bounds) - bounds.getPosition());

        const auto movesTeeth = juce::String (change.what) != "meters only";
        EXPECT_EQ (! inDisplay.isEmpty(), movesTeeth) << change.what;
        EXPECT_EQ (inDisplay.containsRectangle (caption), change.caption) << change.what;
        EXPECT_EQ (inDisplay.intersectsRectangle (caption), change.caption) << change.what;
        for (auto comb : change.newBars)
            EXPECT_TRUE (inDisplay.containsRectangle (VorlDisplay::barArea (width, height, comb).getSmallestIntegerContainer()))
                << change.what << ", bar " << comb;
        if (movesTeeth)
        {
            EXPECT_LT (inDisplay.getBounds().getY(), plot.bottom) << change.what;
        }
        EXPECT_FALSE (inDisplay.containsRectangle (bounds.withZeroOrigin())) << change.what << ": the whole display";
        window->flush();
    }

    // A new size repaints everything.
    editor->setSize (1100, 700);
    EXPECT_TRUE (asked().containsRectangle (editor->getLocalBounds()));
}

// A meter asks to repaint only when its count of lit segments changes, and then only the segments
// that turned on or off; the screen then shows what a full repaint shows.
TEST_F (EditorPaintTest, AMeterRepaintsOnlyTheSegmentsThatChanged)
{
    open (980, 600);
    const auto meter = this->meter ("meterLeft").getBounds();
    const auto pitch = VantrelLadderMeter::segmentHeight (meter.getHeight()) + 1;
    EXPECT_TRUE (this->meter ("meterLeft").isOpaque()); // so repainting it never repaints the faceplate

    // From nothing lit: -30 and -29 dB light 6 segments, -27 dB lights 7, 0 dB all 16, -100 none.
    struct Step
    {
        float level;
        int changedSegments;
    };
    const Step steps[] = { { -30.0f, 6 }, { -29.0f, 0 }, { -29.5f, 0 }, { -27.0f, 1 }, { -27.0f, 0 }, { 0.0f, 9 }, { -100.0f, 16 } };
    for (const auto& step : steps)
    {
        processor.levelLeftDb = step.level;
        editor->refresh();
        if (step.changedSegments > 0)
        {
            // The segments' rows and the gaps between them, the full width of the meter.
            const auto area = asked().getBounds();
            EXPECT_TRUE (meter.contains (area)) << step.level;
            EXPECT_EQ (area.getWidth(), meter.getWidth()) << step.level;
            EXPECT_EQ (area.getHeight(), step.changedSegments * pitch - 1) << step.level;
        }
        else
        {
            EXPECT_TRUE (asked().isEmpty()) << step.level;
        }
        window->flush();
        EXPECT_EQ (pixels::largestDifference (window->screen, window->fullRepaint()), 0) << step.level;
    }
}

// After every change and one tick, the screen (painted only where repaints were asked for) must
// be the picture a full repaint gives, at every desktop scale.
TEST_F (EditorPaintTest, EveryChangeShowsOnTheNextTick)
{
    for (const auto desktopScale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (desktopScale);
        open (980, 600, desktopScale);

        auto showsCurrentState = [this] (const char* what)
        {
            tickAndFlush();
            const auto full = window->fullRepaint();
            const auto difference = pixels::largestDifference (window->screen, full);
            EXPECT_LE (difference, partialRepaintTolerance)
                << what << ", differing in " << pixels::differingArea (window->screen, full).toString();
        };

        // Host automation of every parameter the display reads.
        setRaw (ParamIDs::chord, 3.0f);
        showsCurrentState ("chord automated");
        setRaw (ParamIDs::feedback, -40.0f);
        showsCurrentState ("feedback automated");
        setRaw (ParamIDs::damping, 90.0f);
        showsCurrentState ("damping automated");
        setRaw (ParamIDs::fine, 30.0f);
        showsCurrentState ("fine automated");

        // A knob turned by the user.
        auto& note = editorParts::find<juce::Slider> (*editor, ParamIDs::note);
        note.setValue (note.getValue() + 5.0, juce::sendNotificationSync);
        showsCurrentState ("note knob turned");

        // A drag across the display.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        auto& display = this->display();
        const juce::Point<float> press (300.0f, 150.0f);
        auto event = [&] (float dx)
        {
            return juce::MouseEvent (source, press.translated (dx, 0.0f), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &display, &display,
                                     juce::Time::getCurrentTime(), press, juce::Time::getCurrentTime(), 1, true);
        };
        const auto noteBefore = processor.parameters.note.load();
        display.mouseDown (event (0.0f));
        display.mouseDrag (event (45.0f));
        display.mouseUp (event (45.0f));
        EXPECT_EQ (processor.parameters.note.load(), noteBefore + 3.0f);
        showsCurrentState ("display dragged");

        // The LFO sweeping: small steps, a step across the picture, back to rest.
        setRaw (ParamIDs::lfoDepth, 60.0f);
        for (const auto phase : { 2.0f, 2.1f, 2.25f, 4.7f, 1.6f })
        {
            processor.displayLfoPhase = phase;
            showsCurrentState ("lfo moved");
        }

        // A chord with more combs, then fewer, while the LFO runs.
        setRaw (ParamIDs::chord, 5.0f);
        processor.displayLfoPhase = 1.0f;
        showsCurrentState ("chord with four combs");
        setRaw (ParamIDs::chord, 0.0f);
        processor.displayLfoPhase = 1.1f;
        showsCurrentState ("chord with one comb");
        setRaw (ParamIDs::feedback, 70.0f);
        showsCurrentState ("feedback positive again");

        // Resized, and the LFO moving on at the new size (even, so that the snapshot's scale is the
        // screen's on both axes).
        editor->setSize (1240, 780);
        showsCurrentState ("resized");
        processor.displayLfoPhase = 1.3f;
        showsCurrentState ("lfo moved after the resize");

        processor.levelLeftDb = -3.0f;
        processor.levelRightDb = -40.0f;
        showsCurrentState ("meters moved");

        // Back to the opening state for the next scale.
        resetParameters();
        processor.displayLfoPhase = 0.0f;
        processor.levelLeftDb = -100.0f;
        processor.levelRightDb = -100.0f;
        showsCurrentState ("defaults");
    }
}

// The tolerance above is loose enough for the rasteriser and tight enough for the faults a partial
// repaint can have: each fault, made by leaving out or trimming what a tick asked for, breaks it.
TEST_F (EditorPaintTest, TheToleranceCatchesEachKnownFault)
{
    struct Fault
    {
        const char* what;
        std::function<void (EditorPaintTest&)> before, change;
        std::function<void (juce::RectangleList<int>& asked, juce::Rectangle<int> display)> spoil;
    };

    const auto inDisplay = [] (juce::Rectangle<float> r, juce::Rectangle<int> display)
    { return r.getSmallestIntegerContainer() + display.getPosition(); };

    const Fault faults[] = {
        { "a ghost left where a moved tooth was",
          [] (EditorPaintTest& t)
          {
              t.setRaw (ParamIDs::lfoDepth, 100.0f);
              t.processor.displayLfoPhase = 0.0f;
          },
          [] (EditorPaintTest& t) { t.processor.displayLfoPhase = 1.0f; },
          [] (juce::RectangleList<int>& asked, juce::Rectangle<int>) { asked.subtract (*asked.begin()); } },
        { "a stale caption", [] (EditorPaintTest& t) { t.setRaw (ParamIDs::fine, 0.0f); },
          [] (EditorPaintTest& t) { t.setRaw (ParamIDs::fine, 20.0f); },
          [&] (juce::RectangleList<int>& asked, juce::Rectangle<int> d)
          { asked.subtract (inDisplay (VorlDisplay::captionArea ((float) d.getWidth(), (float) d.getHeight()), d).expanded (4)); } },
        { "a bar left after a chord change", [] (EditorPaintTest& t) { t.setRaw (ParamIDs::chord, 5.0f); },
          [] (EditorPaintTest& t) { t.setRaw (ParamIDs::chord, 0.0f); },
          [&] (juce::RectangleList<int>& asked, juce::Rectangle<int> d)
          { asked.subtract (inDisplay (VorlDisplay::barArea ((float) d.getWidth(), (float) d.getHeight(), 3), d).expanded (1)); } },
        { "an area missed: every moved tooth's sides left out",
          [] (EditorPaintTest& t)
          {
              t.setRaw (ParamIDs::lfoDepth, 100.0f);
              t.processor.displayLfoPhase = 0.0f;
          },
          [] (EditorPaintTest& t) { t.processor.displayLfoPhase = 0.1f; },
          [] (juce::RectangleList<int>& asked, juce::Rectangle<int>)
          {
              juce::RectangleList<int> trimmed;
              for (const auto& r : asked)
                  trimmed.add (r.reduced (2, 0));
              asked.swapWith (trimmed);
          } },
    };

    for (const auto& fault : faults)
    {
        resetParameters();
        fault.before (*this);
        open (980, 600);
        tickAndFlush();

        fault.change (*this);
        editor->refresh();
        ASSERT_FALSE (asked().isEmpty()) << fault.what;
        fault.spoil (asked(), display().getBounds());
        window->flush();

        const auto difference = pixels::largestDifference (window->screen, window->fullRepaint());
        EXPECT_GT (difference, partialRepaintTolerance) << fault.what;
    }
}
