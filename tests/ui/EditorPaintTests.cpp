// What the editor paints, and when: the cached background and the opaque display and meters give
// the pixels of painting every layer directly, and the timer asks for a repaint exactly where
// something changed. A window's peer is stood in for by a recorder of repaint requests and a
// "screen" image that only the requested areas are painted into, as the peer does.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/EditorInspector.h"
#include "support/Pixels.h"
#include "support/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct EditorPaintTest : public ::testing::Test
    {
        VantrelVorlProcessor processor;
        std::unique_ptr<VantrelVorlEditor> editor { static_cast<VantrelVorlEditor*> (processor.createEditor()) };
        EditorInspector inside { *editor };
        RepaintRecorder* recorder = nullptr;
        juce::Image screen;
        float screenScale = 1.0f;

        void setRaw (const juce::String& id, float value)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // Opens the editor at a size on a "screen" painted whole once, at a desktop scale.
        void open (int width, int height, float desktopScale = 1.0f)
        {
            screenScale = desktopScale;
            editor->setSize (width, height);
            editor->setVisible (true);
            recorder = new RepaintRecorder (*editor);
            editor->setCachedComponentImage (recorder); // owned by the editor
            recorder->dirty.add (editor->getLocalBounds());
            flush();
        }

        // Paints what was asked for into the screen, as a window's peer does on its next frame:
        // each area scaled to the physical pixels that cover it, cleared, and painted over.
        void flush()
        {
            if (recorder->dirty.isEmpty())
                return;

            const auto width = juce::roundToInt ((float) editor->getWidth() * screenScale);
            const auto height = juce::roundToInt ((float) editor->getHeight() * screenScale);
            if (screen.getWidth() != width || screen.getHeight() != height)
                screen = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

            juce::RectangleList<int> physical;
            for (const auto& area : recorder->dirty)
                physical.add ((area.toFloat() * screenScale).getSmallestIntegerContainer().getIntersection (screen.getBounds()));
            for (const auto& area : physical)
                screen.clear (area); // nothing may rely on what was there before

            juce::Graphics g (screen);
            if (g.reduceClipRegion (physical))
            {
                g.addTransform (juce::AffineTransform::scale (screenScale));
                editor->paintEntireComponent (g, true);
            }
            recorder->dirty.clear();
        }

        juce::Image fullRepaint() const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, screenScale); }

        void tickAndFlush()
        {
            inside.tick();
            flush();
        }

        struct Counts
        {
            int editor, background, display, meters;
        };

        Counts counts() const
        {
            return { inside.editorPaints(), inside.backgroundRenders(), inside.displayPaints(), inside.meterPaints() };
        }
    };

    struct State
    {
        const char* name;
        std::function<void (EditorPaintTest&)> apply;
    };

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
// corners from it: the pixels must be those of painting every layer directly.
TEST_F (EditorPaintTest, CachedPaintingGivesThePixelsOfPaintingEveryLayerDirectly)
{
    const std::pair<int, int> sizes[] = { { 860, 540 }, { 980, 600 }, { 1600, 1000 } };

    for (const auto& state : states)
    {
        state.apply (*this);
        inside.tick();

        for (const auto& [width, height] : sizes)
            for (const auto scale : { 1.0f, 1.5f, 2.0f })
            {
                editor->setSize (width, height);
                const auto cached = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
                const auto direct = inside.paintWithoutCaches (scale);
                const auto where =
                    juce::String (state.name) + " " + juce::String (width) + "x" + juce::String (height) + " at " + juce::String (scale);

                EXPECT_EQ (pixels::largestDifference (cached, direct), 0)
                    << where << ", differing in " << pixels::differingArea (cached, direct).toString();
                if (scale < 1.25f && width == 980)
                    pixels::keep (cached, "editor-" + juce::String (state.name));
            }
    }
}

TEST_F (EditorPaintTest, TheBackgroundIsPaintedOncePerSizeAndScale)
{
    editor->setSize (980, 600);
    for (int i = 0; i < 3; ++i)
        editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (inside.backgroundRenders(), 1);

    editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    EXPECT_EQ (inside.backgroundRenders(), 2);

    editor->setSize (1000, 620);
    editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    EXPECT_EQ (inside.backgroundRenders(), 3);
}

TEST_F (EditorPaintTest, WithNothingChangingASecondOfTicksPaintsNothing)
{
    setRaw (ParamIDs::lfoDepth, 100.0f); // depth alone moves nothing while no audio runs
    processor.levelLeftDb = -12.0f;
    open (980, 600);
    inside.tick();
    flush();

    const auto before = counts();
    for (int i = 0; i < 30; ++i)
        tickAndFlush();
    const auto after = counts();

    EXPECT_EQ (after.editor, before.editor);
    EXPECT_EQ (after.display, before.display);
    EXPECT_EQ (after.meters, before.meters);
    EXPECT_EQ (after.background, before.background);
}

TEST_F (EditorPaintTest, AMovingLfoRepaintsOnlyTheTeethAndAtDepthZeroNothing)
{
    setRaw (ParamIDs::lfoDepth, 100.0f);
    open (1600, 1000);
    const auto before = counts();
    const auto displayBounds = inside.display().getBounds();

    // Everything a moving tooth can cover: from its bar's centre line down to the plot's bottom.
    // Besides, a frame asks for the display's last column, where only the plate is drawn.
    const auto lastColumn = juce::Rectangle<int> (displayBounds.getRight() - 1, displayBounds.getY(), 1, displayBounds.getHeight());
    const auto plot = VorlDisplay::plotFor ((float) displayBounds.getWidth(), (float) displayBounds.getHeight());
    const auto teethBand =
        juce::Rectangle<int> (0, 46 - 1, displayBounds.getWidth(), (int) plot.bottom - 46 + 2) + displayBounds.getPosition();

    for (int i = 0; i < 30; ++i)
    {
        processor.displayLfoPhase = 0.2f * (float) (i + 1);
        inside.tick();
        auto asked = recorder->dirty;
        EXPECT_TRUE (asked.containsRectangle (lastColumn)) << i;
        asked.subtract (lastColumn);
        EXPECT_TRUE (teethBand.contains (asked.getBounds())) << i << ": " << asked.getBounds().toString();

        // The default A3 comb has ten teeth below 2400 Hz; a step of the phase moves each a few
        // pixels, so a frame asks for a small part of the display.
        int area = 0;
        for (const auto& r : asked)
            area += r.getWidth() * r.getHeight();
        EXPECT_GT (area, 0) << i;
        EXPECT_LT (area, displayBounds.getWidth() * displayBounds.getHeight() / 10) << i;
        flush();
    }

    auto after = counts();
    EXPECT_EQ (after.display - before.display, 30);
    EXPECT_EQ (after.editor, before.editor);
    EXPECT_EQ (after.background, before.background);
    EXPECT_EQ (after.meters, before.meters);
    EXPECT_TRUE (inside.display().isOpaque());

    // With no depth the phase does not move the picture.
    setRaw (ParamIDs::lfoDepth, 0.0f);
    tickAndFlush();
    const auto atZero = counts();
    for (int i = 0; i < 30; ++i)
    {
        processor.displayLfoPhase = 0.2f * (float) i;
        tickAndFlush();
    }
    EXPECT_EQ (counts().display, atZero.display);
}

// Which areas of the display a tick asks for after each kind of change (in the display's
// coordinates): the moving teeth's old and new places, the caption when its text changes, the bars
// that come or go with a chord, and nothing at all when only the meters move.
TEST_F (EditorPaintTest, ATickAsksOnlyForTheAreasThatChanged)
{
    setRaw (ParamIDs::lfoDepth, 100.0f);
    processor.displayLfoPhase = 0.3f;
    open (980, 600);
    inside.tick();
    flush();

    const auto origin = inside.display().getPosition();
    const auto size = inside.display().getLocalBounds();
    const auto caption = VorlDisplay::captionArea ((float) size.getWidth(), (float) size.getHeight()).getSmallestIntegerContainer();
    const auto plot = VorlDisplay::plotFor ((float) size.getWidth(), (float) size.getHeight());
    auto bar = [&] (int comb) { return juce::Rectangle<int> (12, 46 + 16 * comb - 7, (int) plot.width + 8, 12); };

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
        inside.tick();

        juce::RectangleList<int> asked;
        for (const auto& r : recorder->dirty)
            if (r.intersects (inside.display().getBounds()))
                asked.add (r.getIntersection (inside.display().getBounds()) - origin);

        const auto movesTeeth = juce::String (change.what) != "meters only";
        EXPECT_EQ (! asked.isEmpty(), movesTeeth) << change.what;
        EXPECT_EQ (asked.containsRectangle (caption), change.caption) << change.what;
        EXPECT_EQ (asked.intersectsRectangle (caption), change.caption) << change.what;
        for (auto comb : change.newBars)
            EXPECT_TRUE (asked.containsRectangle (bar (comb))) << change.what << ", bar " << comb;
        if (movesTeeth)
        {
            EXPECT_LT (asked.getBounds().getY(), plot.bottom) << change.what;
        }
        EXPECT_FALSE (asked.containsRectangle (size)) << change.what << ": the whole display";
        flush();
    }

    // A new size repaints everything.
    editor->setSize (1100, 700);
    EXPECT_TRUE (recorder->dirty.containsRectangle (editor->getLocalBounds()));
}

// A meter asks to repaint only when its count of lit segments changes, and then only the segments
// that turned on or off; the screen then shows what a full repaint shows.
TEST_F (EditorPaintTest, AMeterRepaintsOnlyTheSegmentsThatChanged)
{
    open (980, 600);
    const auto meter = inside.meterLeft().getBounds();
    const auto pitch = VantrelLadderMeter::segmentHeight (meter.getHeight()) + 1;

    // From nothing lit: -30 and -29 dB light 6 segments, -27 dB lights 7, 0 dB all 16, -100 none.
    struct Step
    {
        float level;
        int changedSegments;
    };
    const Step steps[] = { { -30.0f, 6 }, { -29.0f, 0 }, { -29.5f, 0 }, { -27.0f, 1 }, { -27.0f, 0 }, { 0.0f, 9 }, { -100.0f, 16 } };
    for (const auto& step : steps)
    {
        const auto before = counts();
        processor.levelLeftDb = step.level;
        inside.tick();
        if (step.changedSegments > 0)
        {
            // The segments' rows and the gaps between them, the full width of the meter.
            const auto asked = recorder->dirty.getBounds();
            EXPECT_TRUE (meter.contains (asked)) << step.level;
            EXPECT_EQ (asked.getWidth(), meter.getWidth()) << step.level;
            EXPECT_EQ (asked.getHeight(), step.changedSegments * pitch - 1) << step.level;
        }
        else
        {
            EXPECT_TRUE (recorder->dirty.isEmpty()) << step.level;
        }
        flush();
        EXPECT_EQ (counts().meters - before.meters, step.changedSegments > 0 ? 1 : 0) << step.level;
        EXPECT_EQ (counts().editor, before.editor) << step.level;
        EXPECT_EQ (pixels::largestDifference (screen, fullRepaint()), 0) << step.level;
    }

    EXPECT_TRUE (inside.meterLeft().isOpaque());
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
            const auto full = fullRepaint();
            EXPECT_EQ (pixels::largestDifference (screen, full), 0)
                << what << ", differing in " << pixels::differingArea (screen, full).toString();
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
        auto& note = inside.knobs().front()->slider;
        note.setValue (note.getValue() + 5.0, juce::sendNotificationSync);
        showsCurrentState ("note knob turned");

        // A drag across the display.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        auto& display = inside.display();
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
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        processor.displayLfoPhase = 0.0f;
        processor.levelLeftDb = -100.0f;
        processor.levelRightDb = -100.0f;
        showsCurrentState ("defaults");
    }
}
