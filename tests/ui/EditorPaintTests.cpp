// What the editor paints, and when: the cached background and the opaque display and meters give
// the pixels of painting every layer directly, and the timer asks for a repaint exactly where
// something changed. A window's peer is stood in for by a recorder of repaint requests and a
// "screen" image that only the requested areas are painted into, as the peer does.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/EditorInspector.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Collects the areas the editor and its children ask to repaint, in the editor's coordinates.
    struct RepaintRecorder : juce::CachedComponentImage
    {
        explicit RepaintRecorder (juce::Component& c) : owner (c) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            dirty.add (owner.getLocalBounds());
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            dirty.add (area);
            return true;
        }
        void releaseResources() override {}

        juce::Component& owner;
        juce::RectangleList<int> dirty;
    };

    struct EditorPaintTest : public ::testing::Test
    {
        VantrelVorlProcessor processor;
        std::unique_ptr<VantrelVorlEditor> editor { static_cast<VantrelVorlEditor*> (processor.createEditor()) };
        EditorInspector inside { *editor };
        RepaintRecorder* recorder = nullptr;
        juce::Image screen;

        void setRaw (const juce::String& id, float value)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // Opens the editor at a size on a "screen" painted whole once.
        void open (int width, int height)
        {
            editor->setSize (width, height);
            editor->setVisible (true);
            recorder = new RepaintRecorder (*editor);
            editor->setCachedComponentImage (recorder); // owned by the editor
            screen = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
            recorder->dirty.add (editor->getLocalBounds());
            flush();
        }

        // Paints what was asked for into the screen, as a window's peer does on its next frame.
        void flush()
        {
            if (recorder->dirty.isEmpty())
                return;
            for (const auto& area : recorder->dirty)
                screen.clear (area); // nothing may rely on what was there before
            juce::Graphics g (screen);
            if (g.reduceClipRegion (recorder->dirty))
                editor->paintEntireComponent (g, true);
            recorder->dirty.clear();
        }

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

TEST_F (EditorPaintTest, AMovingLfoRepaintsOnlyTheDisplayAndAtDepthZeroNothing)
{
    setRaw (ParamIDs::lfoDepth, 100.0f);
    open (1600, 1000);
    const auto before = counts();

    for (int i = 0; i < 30; ++i)
    {
        processor.displayLfoPhase = 0.2f * (float) (i + 1);
        inside.tick();
        EXPECT_EQ (recorder->dirty.getBounds(), inside.display().getBounds()) << i;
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

TEST_F (EditorPaintTest, AMeterRepaintsOnlyWhenItsLitSegmentsChange)
{
    open (980, 600);
    const auto before = counts();

    // -30 and -29 dB light 6 segments; -27 dB lights 7.
    const std::pair<float, bool> levels[] = { { -30.0f, true }, { -29.0f, false }, { -29.5f, false }, { -27.0f, true }, { -27.0f, false } };
    int expected = 0;
    for (const auto& [level, repaints] : levels)
    {
        processor.levelLeftDb = level;
        inside.tick();
        if (repaints)
        {
            EXPECT_EQ (recorder->dirty.getBounds(), inside.meterLeft().getBounds()) << level;
            ++expected;
        }
        else
        {
            EXPECT_TRUE (recorder->dirty.isEmpty()) << level;
        }
        flush();
    }

    EXPECT_EQ (counts().meters - before.meters, expected);
    EXPECT_EQ (counts().editor, before.editor);
    EXPECT_TRUE (inside.meterLeft().isOpaque());
}

// After every change and one tick, the screen (painted only where repaints were asked for) must
// be the picture a full repaint gives.
TEST_F (EditorPaintTest, EveryChangeShowsOnTheNextTick)
{
    open (980, 600);

    auto showsCurrentState = [this] (const char* what)
    {
        tickAndFlush();
        const auto full = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (pixels::largestDifference (screen, full), 0) << what;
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

    // The LFO moving, and the meters.
    setRaw (ParamIDs::lfoDepth, 60.0f);
    processor.displayLfoPhase = 2.0f;
    showsCurrentState ("lfo moved");
    processor.levelLeftDb = -3.0f;
    processor.levelRightDb = -40.0f;
    showsCurrentState ("meters moved");
}
