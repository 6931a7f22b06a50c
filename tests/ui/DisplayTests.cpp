/*
 * Checks the resonator display by its picture: parameters are set on a real processor, the
 * component is refreshed and rendered into an image, and pixels are compared with positions worked
 * out from frequencies. The fixture starts from one undamped-by-LFO comb at 220 Hz, and each test
 * changes only what it is about before painting. Rows of the image are scanned for tooth colour,
 * so a tooth's place, width and length are read from where its run of columns appears and
 * disappears. The static geometry functions are also checked on their own, without a component,
 * and the last test drives the mouse handlers and watches the note parameter.
 */
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/PlainValues.h"
#include "support/Pixels.h"
#include "ui/Palette.h"
#include "ui/VantrelLookAndFeel.h"
#include "ui/VorlDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // A fresh processor and display for every test, so parameter changes do not carry over from
    // one test to the next.
    struct DisplayTest : public ::testing::Test
    {
        VantrelLookAndFeel lookAndFeel { { juce::Colour (0xffffc46a), juce::Colour (0xffd9862b), juce::Colour (0xffe8a65c) } };
        VantrelVorlProcessor processor;
        // Built from the processor, so it must stay declared after it: members are constructed in
        // this order and destroyed in reverse, and the display goes first.
        VorlDisplay display { processor };

        DisplayTest()
        {
            display.font = lookAndFeel.getMonoFont (13.0f);
            display.captionFont = lookAndFeel.getMonoFont (16.0f);
            display.setSize (818, 306); // the editor's default
            // Note 57 is A3, 440 * 2^((57 - 69) / 12) = 220 Hz, the frequency that the expected
            // positions and captions below rest on.
            set (ParamIDs::note, 57.0f);
            set (ParamIDs::chord, 0.0f);
            set (ParamIDs::feedback, 85.0f);
            set (ParamIDs::damping, 30.0f);
            // Without depth the LFO phase cannot shift the teeth, so their positions depend on the
            // note and feedback alone.
            set (ParamIDs::lfoDepth, 0.0f);
        }

        // Takes the value in the parameter's own units (note 57, feedback -85), not normalised to
        // 0..1.
        void set (const juce::String& id, float value) { plainValues::set (processor.apvts, id, value); }

        // The id must be a registered one: getRawParameterValue returns a null pointer for others.
        float raw (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

        // As the editor's timer does before the window paints.
        juce::Image paint()
        {
            display.refresh();
            return pixels::render (display);
        }

        // Columns of a row covered by tooth colour, grouped into runs: one run per tooth crossing it.
        struct Run
        {
            int first, last;
            // The + 1 accounts for the last column's own width: columns 87 to 88 cover 87.0 to
            // 89.0, so the centre is 88.0.
            float centre() const { return (float) (first + last + 1) / 2.0f; }
        };

        // Scans one row from left to right. The first matching column opens a run and each further
        // one extends it, so a run that touches the right edge is still complete. A row without
        // teeth gives an empty vector.
        static std::vector<Run> runs (const juce::Image& image, int row, juce::Colour toothColour)
        {
            std::vector<Run> result;
            bool inside = false;
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, row);
                // The colour tolerance is wide to accept shading and soft edges; the saturation
                // limit then keeps out greyish pixels that would pass on distance alone.
                const bool tooth = c.getAlpha() == 255 && pixels::near (c, toothColour, 90) && c.getSaturation() > 0.3f;
                if (tooth && ! inside)
                    result.push_back ({ x, x });
                if (tooth)
                    result.back().last = x;
                inside = tooth;
            }
            return result;
        }

        // The test's own frequency axis: 0 to 2400 Hz over 786 px, starting at a 16 px margin. 220
        // Hz gives 16 + 72.05 = 88.05.
        static float xOf (double f) { return (float) (16.0 + f / 2400.0 * 786.0); }
    };
}

// Calls only static functions, so a failure here lies in the arithmetic and not in the painting.
TEST (DisplayGeometry, PlotGridAndToothGeometryAtTheOpeningSize)
{
    const auto plot = VorlDisplay::plotFor (818.0f, 306.0f);
    EXPECT_EQ (plot.width, 786.0f);
    EXPECT_EQ (plot.bottom, 276.0f);
    EXPECT_EQ (plot.labelRowHeight, 18.0f);

    int column = 0;
    for (auto [hz, expected] : { std::pair { 250, 97 }, { 500, 179 }, { 1000, 343 }, { 1500, 507 }, { 2000, 671 } })
    {
        // The cast drops the fraction: 250 Hz lies at 16 + 81.875 = 97.875, which is column 97.
        column = (int) VorlDisplay::xForFrequency (hz, plot.width);
        EXPECT_EQ (column, expected) << hz;
    }

    // Plot bottom less the bar's centre line (46) and 8 px leaves 222 px. A feedback of 0.85 uses
    // 0.88 of it, and zero feedback would still use 0.2.
    const auto toothBase = (276.0f - 46.0f - 8.0f) * (0.85f * 0.8f + 0.2f);
    EXPECT_NEAR (toothBase, 195.36f, 1.0e-3f);
    EXPECT_NEAR (VorlDisplay::xForFrequency (VorlDisplay::toothFrequency (1, 220.0, 0.85f), plot.width), 88.05f, 0.01f);
    EXPECT_NEAR (VorlDisplay::xForFrequency (VorlDisplay::toothFrequency (2, 220.0, 0.85f), plot.width), 160.1f, 0.01f);
    // The expected lengths fit base * (1 - 0.85 * damping)^(f / 600): 195.36 * 0.745^(220 / 600) =
    // 175.4, and 157.4 at 440 Hz. Zero damping makes the factor 1 at every frequency, as the 2000
    // Hz case below shows.
    EXPECT_NEAR (VorlDisplay::toothLength (220.0, 0.3f, toothBase), 175.4f, 0.05f);
    EXPECT_NEAR (VorlDisplay::toothLength (440.0, 0.3f, toothBase), 157.4f, 0.05f);
    // With negative feedback tooth k sits at (k - 0.5) times the note's frequency: 0.5 * 220 = 110
    // and 10.5 * 220 = 2310.
    EXPECT_EQ (VorlDisplay::toothFrequency (1, 220.0, -0.85f), 110.0);
    EXPECT_EQ (VorlDisplay::toothFrequency (11, 220.0, -0.85f), 2310.0);
    EXPECT_EQ (VorlDisplay::toothFrequency (3, 220.0, 0.0f), 660.0);
    EXPECT_EQ (VorlDisplay::toothLength (2000.0, 0.0f, 100.0f), 100.0f);

    // Degenerate sizes clamp at zero instead of going negative.
    EXPECT_EQ (VorlDisplay::plotFor (10.0f, 5.0f).width, 0.0f);
    EXPECT_EQ (VorlDisplay::plotFor (10.0f, 5.0f).bottom, 12.0f);

    // One semitone per full 14 px, cut towards zero on both sides: -30 px is two steps, not three.
    // The result is held to notes 24 to 96.
    const std::pair<int, int> drags[] = { { 13, 57 }, { 14, 58 }, { -13, 57 }, { -14, 56 }, { -30, 55 }, { 10000, 96 }, { -10000, 24 } };
    for (const auto& [dx, note] : drags)
        EXPECT_EQ (VorlDisplay::dragTarget (57, dx), note) << dx;
}

TEST_F (DisplayTest, OneCombAtTwoHundredTwentyHertzDrawsTenTeethAtItsHarmonics)
{
    const auto image = paint();
    pixels::keep (image, "display-unisono");

    // Ten teeth at 220 ... 2200 Hz, read just below the head bar.
    const auto teeth = runs (image, 56, Palette::accentBright);
    // The eleventh harmonic, 2420 Hz, is past the axis end at 2400. The count is asserted because
    // the loop indexes by it.
    ASSERT_EQ (teeth.size(), 10u);
    for (size_t k = 0; k < teeth.size(); ++k)
        EXPECT_NEAR (teeth[k].centre(), xOf (220.0 * (double) (k + 1)), 1.0) << k;

    // Lengths: the first tooth reaches 175.4 px below the bar's centre line, the second 157.4.
    EXPECT_FALSE (runs (image, 46 + 170, Palette::accentBright).empty());
    // Rows 172 and 178 bracket the first tooth's end at 175.4 px, as 154 and 160 do for the
    // second's at 157.4.
    const auto at172 = runs (image, 46 + 172, Palette::accentBright);
    ASSERT_FALSE (at172.empty());
    EXPECT_NEAR (at172.front().centre(), 88.05f, 1.5f);
    const auto at178 = runs (image, 46 + 178, Palette::accentBright);
    // Whatever is still found this low must lie to the right of the first tooth, which is centred
    // at 88.
    EXPECT_TRUE (at178.empty() || at178.front().first > 100);
    EXPECT_FALSE (runs (image, 46 + 154, Palette::accentBright).size() < 2);
    const auto at160 = runs (image, 46 + 160, Palette::accentBright);
    EXPECT_TRUE (at160.size() < 2 || at160[1].first > 170);

    // Handle (404, 0, 10, 46) in brown; head bar from x = 12 to 806 around y = 46.
    EXPECT_TRUE (pixels::near (image.getPixelAt (409, 20), juce::Colour (0xff725537), 25))
        << image.getPixelAt (409, 20).toDisplayString (true);
    EXPECT_TRUE (pixels::near (image.getPixelAt (390, 20), juce::Colour (0xff0a0c10), 1));
    EXPECT_GT (image.getPixelAt (30, 42).getBrightness(), 0.6f);
    EXPECT_TRUE (pixels::near (image.getPixelAt (8, 42), juce::Colour (0xff0a0c10), 1));

    // Grid lines at columns 97, 179, 343, 507, 671, faint, down to the plot's bottom at 276.
    const auto grid = pixels::over (Palette::dim.withAlpha ((juce::uint8) 31), juce::Colour (0xff0a0c10));
    for (int x : { 97, 179, 343, 507, 671 })
    {
        // Row 270 is below the longest tooth, which ends near 46 + 175 = 221, so only the grid can
        // colour it. The next column must be background again: the line is one pixel wide.
        EXPECT_TRUE (pixels::near (image.getPixelAt (x, 270), grid, 2)) << x << ": " << image.getPixelAt (x, 270).toDisplayString (true);
        EXPECT_TRUE (pixels::near (image.getPixelAt (x + 1, 270), juce::Colour (0xff0a0c10), 1)) << x;
    }

    // Axis labels under the plot, the caption at the top right.
    EXPECT_GT (pixels::countPixels (image, [] (juce::Colour c) { return pixels::near (c, Palette::dim, 40); }, { 73, 276, 48, 18 }), 10);
    EXPECT_GT (pixels::countPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.7f; }, { 435, 8, 369, 18 }), 40);
    EXPECT_EQ (VorlDisplay::captionFor (57.0f, 0, 0.85f), "A3  220.0 Hz  -  UNISONO");
}

TEST_F (DisplayTest, NegativeFeedbackMovesTeethToOddHalfMultiplesInWarningColour)
{
    set (ParamIDs::feedback, -85.0f);
    const auto image = paint();
    pixels::keep (image, "display-negative");

    const auto teeth = runs (image, 56, Palette::warn);
    // One tooth more than with positive feedback: 21 * 110 = 2310 Hz still fits below 2400, 23 *
    // 110 = 2530 does not.
    ASSERT_EQ (teeth.size(), 11u);
    for (size_t k = 0; k < teeth.size(); ++k)
        EXPECT_NEAR (teeth[k].centre(), xOf (110.0 * (double) (2 * k + 1)), 1.0) << k;
    EXPECT_TRUE (runs (image, 56, Palette::accentBright).empty());

    EXPECT_EQ (VorlDisplay::captionFor (57.0f, 0, -0.85f), "A3  220.0 Hz  -  UNISONO  -  FEEDBACK NEGATIVO (HUECO)");

    // The smallest negative step already flips the picture; zero feedback keeps whole multiples
    // at a fifth of the available length.
    set (ParamIDs::feedback, -1.0f);
    EXPECT_EQ (runs (paint(), 56, Palette::warn).size(), 11u);
    set (ParamIDs::feedback, 0.0f);
    const auto zero = paint();
    EXPECT_EQ (runs (zero, 56, Palette::accentBright).size(), 10u);
    EXPECT_FALSE (runs (zero, 46 + 35, Palette::accentBright).empty()); // 0.2 * 222 * 0.85^0.37 = 42.4 px
    EXPECT_TRUE (runs (zero, 46 + 45, Palette::accentBright).empty());
}

TEST_F (DisplayTest, TeethFollowTheLfoPhaseAtFullDepth)
{
    struct Case
    {
        float depth, phase;
        // Expected factor on every tooth's frequency, 2^(depth * sin (phase) / 12): full depth
        // swings one semitone each way, and half depth at the peak gives the square root of a
        // semitone.
        double ratio;
    };
    const double semitone = std::pow (2.0, 1.0 / 12.0);
    const Case cases[] = { { 100.0f, juce::MathConstants<float>::halfPi, semitone },
                           { 100.0f, 1.5f * juce::MathConstants<float>::pi, 1.0 / semitone },
                           { 0.0f, juce::MathConstants<float>::halfPi, 1.0 },
                           { 50.0f, juce::MathConstants<float>::halfPi, std::sqrt (semitone) } };

    for (const auto& c : cases)
    {
        set (ParamIDs::lfoDepth, c.depth);
        // Written straight into the processor. No audio is processed in this test, so the phase
        // stays where it is put.
        processor.displayLfoPhase = c.phase;
        const auto teeth = runs (paint(), 56, Palette::accentBright);
        // The number of teeth on the axis changes with the ratio (ten when raised a semitone,
        // eleven when lowered), so only the nine common to all cases are compared.
        ASSERT_GE (teeth.size(), 9u);
        for (size_t k = 0; k < 9; ++k)
            EXPECT_NEAR (teeth[k].centre(), xOf (220.0 * c.ratio * (double) (k + 1)), 1.0) << c.depth << " " << c.phase << " tooth " << k;
    }
}

TEST_F (DisplayTest, ChordCombsAreStackedWithRotatedHuesAndTheRootOnTop)
{
    set (ParamIDs::chord, 2.0f); // MAYOR: 0, 4, 7
    const auto image = paint();
    pixels::keep (image, "display-mayor");

    // Head bars centred on 46, 62 and 78; the root opaque, the others at alpha 140.
    const auto background = juce::Colour (0xff0a0c10);
    for (int row : { 46, 62, 78 })
        EXPECT_GT (image.getPixelAt (14, row - 4).getBrightness(), 0.3f) << row;
    EXPECT_TRUE (pixels::near (image.getPixelAt (14, 92), background, 1));

    // The third comb's teeth hang from y = 78 in the accent rotated by 0.12 of a turn, over the
    // background at 140 / 255.
    const auto third = pixels::over (Palette::accentBright.withRotatedHue (0.12f).withAlpha ((juce::uint8) 140), background);
    const auto fifth = 220.0 * std::pow (2.0, 7.0 / 12.0);
    // The fifth, 329.6 Hz, has its first tooth at column 124. The nearest teeth of the other two
    // combs are centred near 107 and 160, so this one lies over plain background.
    const auto x = (int) std::round (xOf (fifth));
    EXPECT_TRUE (pixels::near (image.getPixelAt (x, 90), third, 12)) << image.getPixelAt (x, 90).toDisplayString (true);

    // Out-of-range chords are limited for the picture and name nothing.
    EXPECT_EQ (VorlDisplay::captionFor (57.0f, 9, 0.5f), "A3  220.0 Hz  -  ");
    // The name is that of the nearest note, with the half rounded up to 97, while the frequency
    // keeps the fraction: 440 * 2^(27.5 / 12) = 2154.3.
    EXPECT_EQ (VorlDisplay::captionFor (96.5f, 6, 0.5f), "C#7  2154.3 Hz  -  OCTAVAS");
}

TEST_F (DisplayTest, DampingShapesTheTeeth)
{
    struct Case
    {
        float damping;
        int minWidth, maxWidth;
    };
    // Just below the bar's centre line: sharp 3-px triangles without damping, 10-px rectangles at
    // full damping (whose lengths fall to 15 % every 600 Hz, so only the five lowest reach row 51).
    const Case cases[] = { { 0.0f, 2, 4 }, { 100.0f, 10, 11 } };

    for (const auto& c : cases)
    {
        set (ParamIDs::damping, c.damping);
        const auto image = paint();
        const auto teeth = runs (image, 51, Palette::accentBright);
        // At full damping the fifth tooth (1100 Hz) is 195.36 * 0.15^(1100 / 600) = 6.0 px long
        // and reaches row 52; the sixth is 3.0 px and ends at 49.
        ASSERT_EQ (teeth.size(), c.damping > 0.0f ? 5u : 10u) << c.damping;
        for (const auto& t : teeth)
        {
            EXPECT_GE (t.last - t.first + 1, c.minWidth) << c.damping;
            EXPECT_LE (t.last - t.first + 1, c.maxWidth) << c.damping;
        }
    }
    // The loop leaves damping at 100, so this keeps the picture with the rectangular teeth.
    pixels::keep (paint(), "display-damped");
}

TEST_F (DisplayTest, DraggingRetunesInSemitoneStepsAsOneGesture)
{
    // Counts what a host would be told: value changes, and the begin and end of gestures.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int values = 0, begins = 0, ends = 0;
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    } counter;

    auto* note = processor.apvts.getParameter (ParamIDs::note);
    note->addListener (&counter);

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> press (400.0f, 150.0f);
    // Offsets are measured from the press position, not from the previous event.
    auto event = [&] (float dx, float dy)
    {
        return juce::MouseEvent (source, press.translated (dx, dy), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &display, &display,
                                 juce::Time::getCurrentTime(), press, juce::Time::getCurrentTime(), 1, true);
    };

    struct Step
    {
        float dx, dy;
        float expectedNote;
    };
    // Each expected note counts from the 57 held at the press, so the steps do not add up, and
    // vertical movement has no effect. -13.4 px still counts as 13 and -13.6 as 14: distances are
    // rounded to whole pixels before they are divided into steps.
    const Step drag[] = { { 13.0f, 0.0f, 57.0f },  { 14.0f, 40.0f, 58.0f },  { -30.0f, 0.0f, 55.0f },  { -13.4f, 0.0f, 57.0f },
                          { -13.6f, 0.0f, 56.0f }, { 5000.0f, 0.0f, 96.0f }, { -5000.0f, 0.0f, 24.0f } };

    display.mouseDown (event (0.0f, 0.0f));
    for (const auto& s : drag)
    {
        display.mouseDrag (event (s.dx, s.dy));
        EXPECT_EQ (raw (ParamIDs::note), s.expectedNote) << s.dx;
    }
    display.mouseUp (event (-5000.0f, 0.0f));

    // Checked before the second drag below, which adds to the same counters.
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.values, (int) std::size (drag)); // every drag event reaches the host, changed or not

    // The next drag starts from the note the last one left (fine tune is ignored).
    set (ParamIDs::fine, 45.0f);
    display.mouseDown (event (0.0f, 0.0f));
    display.mouseDrag (event (28.0f, 0.0f));
    display.mouseUp (event (28.0f, 0.0f));
    // 24 was left by the clamped drag, and 28 px are two steps.
    EXPECT_EQ (raw (ParamIDs::note), 26.0f);
    // The counter is a local while the processor outlives the test body, so it has to be detached
    // here. The checks above are all EXPECT, which lets a failing run still reach this line.
    note->removeListener (&counter);
}
