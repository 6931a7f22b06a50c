/*
 * Builds a real editor on a real processor and checks it from outside: where its controls lie,
 * that they follow the parameters and drive them, that the published levels reach the meters, and
 * what its offscreen snapshots show. Most checks change the processor or a control, let the change
 * through by a synchronous notification or a call to refresh(), then read components or pixels
 * back. Expected rectangles are literal pixels at scale 1, so a change to the layout has to be
 * carried into the pixel checks too. The last test makes its own processor and editors, because
 * there a second thread runs during their lifetime.
 */
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/PlainValues.h"
#include "support/AutomatedAudio.h"
#include "support/EditorParts.h"
#include "support/MessageLoop.h"
#include "ui/PluginEditor.h"
#include "support/Pixels.h"
#include "ui/Palette.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    struct EditorTest : public ::testing::Test
    {
        // Must stay declared before the editor: members are destroyed in reverse order, and the
        // editor holds a reference to its processor until it is gone.
        VantrelVorlProcessor processor;
        // createEditor() hands ownership to the caller, hence the unique_ptr. The editor is in no
        // window, so tests read its components directly or paint it into an image.
        std::unique_ptr<VantrelVorlEditor> editor { static_cast<VantrelVorlEditor*> (processor.createEditor()) };

        // Controls are reached by component ID, so renaming an ID breaks these tests even when the
        // picture is unchanged. The default type is enough where only bounds are read.
        template <typename Part = juce::Component>
        Part& part (const juce::String& id)
        {
            return editorParts::find<Part> (*editor, id);
        }

        juce::Slider& knob (size_t k) { return part<juce::Slider> (editorParts::knobIDs()[k]); }
        // A caption's ID is its knob's ID plus "Label": knob 0 is "note", so its caption is
        // "noteLabel".
        juce::Label& caption (size_t k) { return part<juce::Label> (editorParts::knobIDs()[k] + "Label"); }
        juce::ComboBox& chordBox() { return part<juce::ComboBox> (ParamIDs::chord); }
        VantrelLadderMeter& meter (const char* id) { return part<VantrelLadderMeter> (id); }

        // Takes the value in the parameter's own units, not 0 to 1: -40 for feedback is read back
        // from its knob as -40.
        void setRaw (const juce::String& id, float value) { plainValues::set (processor.apvts, id, value); }
    };

    using R = juce::Rectangle<int>;
}

TEST_F (EditorTest, LayoutAtTheInitialMinimumAndMaximumSizes)
{
    struct Case
    {
        // Rectangles are in the editor's coordinates. Knob cells share the width, but a slider
        // stops growing before its cell does: at 1600 the cell is 144 wide and the slider 106,
        // centred at 170 + (144 - 106) / 2 = 189, and the ninth is at 189 + 8 * 144 = 1341. In
        // each case the slider is 18 taller than wide.
        int width, height;
        R display, chordBox, firstSlider, firstLabel, lastSlider, meterLeft, meterRight;
        int boxWidth;
    };
    // clang-format off
    const Case cases[] = {
        { 980, 600, { 32, 90, 818, 306 }, { 32, 454, 130, 30 }, { 170, 455, 75, 93 }, { 170, 439, 75, 16 }, { 770, 455, 75, 93 },
          { 882, 92, 28, 450 }, { 916, 92, 28, 450 }, 75 },
        { 860, 540, { 32, 90, 698, 246 }, { 32, 394, 130, 30 }, { 170, 402, 62, 80 }, { 170, 386, 62, 16 }, { 666, 402, 62, 80 },
          { 762, 92, 28, 390 }, { 796, 92, 28, 390 }, 62 },
        { 1600, 1000, { 32, 90, 1438, 706 }, { 32, 854, 130, 30 }, { 189, 840, 106, 124 }, { 170, 824, 144, 16 }, { 1341, 840, 106, 124 },
          { 1502, 92, 28, 850 }, { 1536, 92, 28, 850 }, 106 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        // The panels are checked through the computed layout, and the controls through their real
        // bounds, so a layout that is right but not applied still fails.
        const auto layout = VantrelVorlEditor::layoutFor (editor->getLocalBounds());
        EXPECT_EQ (part ("display").getBounds(), c.display) << c.width;
        EXPECT_EQ (chordBox().getBounds(), c.chordBox) << c.width;
        EXPECT_EQ (knob (0).getBounds(), c.firstSlider) << c.width;
        EXPECT_EQ (caption (0).getBounds(), c.firstLabel) << c.width;
        EXPECT_EQ (knob (8).getBounds(), c.lastSlider) << c.width;
        EXPECT_EQ (knob (0).getTextBoxWidth(), c.boxWidth) << c.width;
        EXPECT_EQ (meter ("meterLeft").getBounds(), c.meterLeft) << c.width;
        EXPECT_EQ (meter ("meterRight").getBounds(), c.meterRight) << c.width;
        // The meter panel's width and the controls' height stay fixed, so extra room goes to the
        // display: from 600 to 1000 high it grows by the same 400, from 306 to 706.
        EXPECT_EQ (layout.meterPanel.getWidth(), 90);
        EXPECT_EQ (layout.controls.getHeight(), 160);
    }

    // At the opening size: the header, display, controls and meter panels, and the nine knob cells.
    editor->setSize (980, 600);
    const auto layout = VantrelVorlEditor::layoutFor (editor->getLocalBounds());
    EXPECT_EQ (layout.header, R (22, 18, 936, 54));
    EXPECT_EQ (layout.title, R (32, 26, 916, 38));
    EXPECT_EQ (layout.displayPanel, R (22, 80, 838, 326));
    EXPECT_EQ (layout.controls, R (22, 414, 838, 160));
    EXPECT_EQ (layout.meterPanel, R (868, 80, 90, 494));
    for (size_t k = 0; k < 9; ++k)
    {
        EXPECT_EQ (knob (k).getBounds(), R (170 + 75 * (int) k, 455, 75, 93)) << k;
        EXPECT_EQ (caption (k).getBounds(), R (170 + 75 * (int) k, 439, 75, 16)) << k;
    }

    // Some hosts ignore the limits: tiny sizes must lay out without negative sizes or crashes.
    editor->setSize (120, 80);
    // setSize() goes past the constrainer, so this size really arrives. Knobs keep at least 56
    // pixels and may run outside the window instead of shrinking to nothing.
    EXPECT_GE (part ("display").getWidth(), 0);
    EXPECT_GE (knob (8).getWidth(), 56);
    // The image is dropped: painting at this size only has to finish.
    pixels::render (*editor);
}

TEST_F (EditorTest, ControlsAreBoundToTheParametersBothWays)
{
    const std::pair<const char*, const char*> expected[] = {
        { "NOTA", "note" },        { "FINO", "fine" },          { "FEEDBACK", "feedback" },     { "DAMPING", "damping" },
        { "LFO RATE", "lfoRate" }, { "LFO DEPTH", "lfoDepth" }, { "EST\xc3\x89REO", "stereo" }, { "MIX", "mix" },
        { "OUTPUT", "output" },
    };

    for (size_t k = 0; k < std::size (expected); ++k)
    {
        auto& slider = knob (k);
        auto& label = caption (k);
        const auto* param = dynamic_cast<juce::RangedAudioParameter*> (processor.apvts.getParameter (expected[k].second));
        // Stops the test here, since the pointer is used just below.
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (slider.getComponentID(), expected[k].second) << "knob " << k;
        EXPECT_EQ (label.getText(), juce::String::fromUTF8 (expected[k].first));
        EXPECT_EQ (label.findColour (juce::Label::textColourId), Palette::dim);
        EXPECT_FALSE (slider.getTooltip().isEmpty());
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getMinimum(), param->getNormalisableRange().start) << expected[k].second;
        EXPECT_EQ (slider.getMaximum(), param->getNormalisableRange().end) << expected[k].second;
        // getDefaultValue() is normalised, so it is converted to the slider's units first. This
        // holds only while nothing has been changed, so it has to come before the edits below.
        EXPECT_EQ (slider.getValue(), param->convertFrom0to1 (param->getDefaultValue())) << expected[k].second;
    }

    // Host to control.
    setRaw (ParamIDs::feedback, -40.0f);
    setRaw (ParamIDs::chord, 5.0f);
    EXPECT_EQ (knob (2).getValue(), -40.0);
    // Item IDs are the choice index plus one, because a ComboBox uses ID 0 for no selection: chord
    // 5 is ID 6, and selecting ID 3 below gives chord 2.
    EXPECT_EQ (chordBox().getSelectedId(), 6);
    EXPECT_EQ (chordBox().getText(), "SEPTIMA");

    // Control to host, with the parameter's own texts in the value box.
    knob (0).setValue (61.0, juce::sendNotificationSync);
    // The synchronous notification has run the listeners before setValue() returns, so the
    // parameter can be read at once, with no message loop.
    EXPECT_EQ (processor.apvts.getRawParameterValue (ParamIDs::note)->load(), 61.0f);
    EXPECT_EQ (knob (0).getTextFromValue (61.0), "C#4");
    EXPECT_EQ (knob (0).getValueFromText ("A3"), 57.0); // what the value box shows, typed back
    // Lower case and flats are accepted: with A3 at 57, C2 is 36, and G flat is six semitones
    // above it, 42.
    EXPECT_EQ (knob (0).getValueFromText ("gb2"), 42.0);
    EXPECT_EQ (knob (0).getValueFromText ("no note"), 61.0); // keeps the note it has
    chordBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.apvts.getRawParameterValue (ParamIDs::chord)->load(), 2.0f);

    // The count is asserted first, so the loop compares whole lists and an added or lost chord
    // fails here.
    ASSERT_EQ (chordBox().getNumItems(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (chordBox().getItemId (i), i + 1);
        EXPECT_EQ (chordBox().getItemText (i), getChordNames()[i]);
    }
    EXPECT_EQ (chordBox().getTooltip(),
               juce::String::fromUTF8 ("Cu\xc3\xa1ntos peines y en qu\xc3\xa9 acorde: el sonido pasa a 'tocar' esas notas."));
    EXPECT_EQ (part<juce::SettableTooltipClient> ("display").getTooltip(),
               juce::String::fromUTF8 (
                   "El rastrillo: cada diente es una frecuencia que resuena. Arrastr\xc3\xa1 a los costados para afinarlo."));
}

// The editor's own timer, run by the message loop, brings the published levels to the meters;
// refresh() is what each of its ticks does.
TEST_F (EditorTest, TheTimerCopiesThePublishedLevelsIntoTheMeters)
{
    EXPECT_EQ (meter ("meterLeft").getLevelDb(), -100.0f);

    processor.levelLeftDb = -6.0f;
    processor.levelRightDb = 3.5f;
    runMessageLoopFor (300); // nine ticks of a 30 Hz timer
    EXPECT_EQ (meter ("meterLeft").getLevelDb(), -6.0f);
    // A level above 0 dB is stored as published, not clipped to the top of the meter.
    EXPECT_EQ (meter ("meterRight").getLevelDb(), 3.5f);

    // No ballistics: the next tick shows exactly what is published, up or down.
    processor.levelLeftDb = -100.0f;
    // Calls the tick directly, so this step does not depend on timing.
    editor->refresh();
    EXPECT_EQ (meter ("meterLeft").getLevelDb(), -100.0f);
}

TEST_F (EditorTest, SizeLimitsAndResizing)
{
    EXPECT_TRUE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // These limits are the smallest and largest sizes in the layout test, so changing them calls
    // for new expected rectangles there.
    EXPECT_EQ (constrainer->getMinimumWidth(), 860);
    EXPECT_EQ (constrainer->getMinimumHeight(), 540);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1600);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1000);
}

TEST_F (EditorTest, SnapshotShowsTheFaceplateHeaderAndMeters)
{
    setRaw (ParamIDs::chord, 2.0f);
    processor.levelLeftDb = -4.0f;
    processor.levelRightDb = -20.0f;
    // No message loop runs here, so the timer cannot fire; without this call the snapshot would
    // show the meters at their opening level.
    editor->refresh();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    pixels::keep (image, "editor-980x600");
    ASSERT_EQ (image.getWidth(), 980);

    // Unpainted rounded corners; a screw; the accented meter panel.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (979, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 599).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (18, 18).getAlpha(), 255);

    // "VORL" starts at x = 296 in the bright accent; nothing of the title lies left of the wordmark box.
    const R vorl (296, 26, 60, 38);
    EXPECT_GT (pixels::countPixels (
                   image, [] (juce::Colour c) { return pixels::near (c, Palette::accentBright, 30); }, vorl),
               30);

    // The mascot fills its 38-px square, the wordmark its box at (78, 33, 200, 24).
    EXPECT_GT (pixels::countPixels (
                   image, [] (juce::Colour c) { return c.getSaturation() > 0.5f; }, R (32, 26, 38, 38)),
               300);
    // Only the left 93 of the box's 200 pixels are searched, as the picture is set against the
    // left edge.
    EXPECT_GT (pixels::countPixels (
                   image, [] (juce::Colour c) { return c.getSaturation() > 0.5f; }, R (78, 33, 93, 24)),
               300);

    // Meters: the left meter lit high (-4 dB: 15 segments), the right one low (-20 dB: 9).
    const auto lit = [] (juce::Colour c) { return c.getBrightness() > 0.5f; };
    // Counts a one-pixel column down the middle of the 28-pixel meter. Sixteen segments with
    // one-pixel gaps in 450 give (450 - 15) / 16, rounded down to 27 pixels each, so 15 lit
    // segments make 405. The exact count needs gaps and unlit segments to stay at or below half
    // brightness.
    EXPECT_EQ (pixels::countPixels (image, lit, R (896, 92, 1, 450)), 15 * 27);
    EXPECT_EQ (pixels::countPixels (image, lit, R (930, 92, 1, 450)), 9 * 27);

    // Footer text in the bottom band, in dim.
    EXPECT_GT (pixels::countPixels (
                   image, [] (juce::Colour c) { return pixels::near (c, Palette::dim, 40); }, R (16, 579, 948, 16)),
               40);
}

// The header shows each embedded picture whole, undistorted and opaque in its box: wherever the
// picture, fitted into the box on its own, covers a pixel, the editor's snapshot has that pixel.
TEST_F (EditorTest, HeaderShowsTheEmbeddedPicturesInTheirBoxes)
{
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    struct Picture
    {
        const char* resource;
        R box;
        // Has to match the placement the editor draws with, or the pixels compared would be
        // shifted.
        juce::RectanglePlacement placement;
    };
    const Picture pictures[] = {
        { "dog_png", R (32, 26, 38, 38), juce::RectanglePlacement::centred },
        { "wordmark_png", R (78, 33, 200, 24), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid },
    };

    for (const auto& p : pictures)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (p.resource, size);
        ASSERT_NE (data, nullptr) << p.resource;
        const auto picture = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (picture.isValid()) << p.resource;

        const auto alone =
            pixels::render (p.box.getWidth(), p.box.getHeight(),
                            [&] (juce::Graphics& g) { g.drawImage (picture, p.box.withZeroOrigin().toFloat(), p.placement); });

        int covered = 0, matching = 0;
        for (int y = 0; y < p.box.getHeight(); ++y)
            for (int x = 0; x < p.box.getWidth(); ++x)
                if (alone.getPixelAt (x, y).getAlpha() == 255)
                {
                    ++covered;
                    matching += pixels::near (image.getPixelAt (p.box.getX() + x, p.box.getY() + y), alone.getPixelAt (x, y)) ? 1 : 0;
                }

        // Guards against an empty pass: with no covered pixels, the comparison below would hold as
        // 0 equals 0.
        EXPECT_GT (covered, 100) << p.resource;
        EXPECT_EQ (matching, covered) << p.resource;
    }
}

// Hosts open and close editors whenever the user clicks, while audio runs on another thread.
TEST (EditorLifecycle, OpenAndCloseWhileAudioAndAutomationRun)
{
    VantrelVorlProcessor processor;
    // Preparation comes before the thread starts, so no block is processed on an unprepared
    // processor.
    processor.prepareToPlay (48000.0, 256);

    // The thread holds references to these and to the processor, so it must be joined before they
    // go out of scope.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // Automation arrives from the host's threads while the editor comes and goes.
    std::thread audio ([&] { runAutomatedAudio (processor, stop, blocks, 9); });

    for (int round = 0; round < 20; ++round)
    {
        std::unique_ptr<VantrelVorlEditor> editor (static_cast<VantrelVorlEditor*> (processor.createEditor()));
        // The last round gives 860 + 37 * 19 = 1563 by 540 + 23 * 19 = 977, still inside the size
        // limits.
        editor->setSize (860 + 37 * round, 540 + 23 * round);
        editor->refresh();
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.5f);
        // Must not become an ASSERT: returning early would destroy a thread that is still
        // joinable, which terminates the program.
        EXPECT_TRUE (image.isValid());
        // Called while the editor still exists; the unique_ptr deletes it at the end of the round.
        processor.editorBeingDeleted (editor.get());
    }

    // The flag has to be set before join(), which waits for the thread to finish.
    stop = true;
    audio.join();
    // A count of zero would mean the editors had come and gone with no audio running beside them.
    EXPECT_GT (blocks.load(), 0);
}
