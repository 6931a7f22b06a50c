#include "support/Pixels.h"
#include "ui/Palette.h"
#include "ui/VantrelLadderMeter.h"
#include "ui/VantrelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    const AccentColours amber { juce::Colour (0xffffc46a), juce::Colour (0xffd9862b), juce::Colour (0xffe8a65c) };

    juce::Image paintMeter (float levelDb, int height, int width = 28)
    {
        VantrelLadderMeter meter;
        meter.setSize (width, height);
        meter.setLevelDb (levelDb);
        return pixels::render (meter);
    }

    // The row in the middle of segment i (0 at the bottom) for a component height.
    int segmentMiddle (int i, int height)
    {
        const auto seg = VantrelLadderMeter::segmentHeight (height);
        return height + 1 - (i + 1) * (seg + 1) + seg / 2;
    }

    juce::Colour litColour (int i) { return i <= 10 ? Palette::accentBright : i <= 13 ? juce::Colours::yellow : Palette::warn; }

    const juce::Colour unlitOnBlack = pixels::over (Palette::dim.withAlpha (0.15f), juce::Colours::black);
}

TEST (LadderMeter, LightsThreeDecibelsPerSegmentWithTiesToEven)
{
    VantrelLookAndFeel lookAndFeel (amber);

    const std::pair<float, int> table[] = { { -100.0f, 0 }, { -48.0f, 0 }, { -46.5f, 0 }, { -45.0f, 1 }, { -43.5f, 2 }, { -24.0f, 8 },
                                            { -15.0f, 11 }, { -6.0f, 14 }, { -3.0f, 15 }, { -1.5f, 16 }, { 0.0f, 16 },  { 6.0f, 16 } };

    for (const auto& [level, expectedLit] : table)
    {
        EXPECT_EQ (VantrelLadderMeter::litSegments (level), expectedLit) << level;

        // Read back from the picture: each segment's middle row is lit in its band's colour or unlit.
        const auto image = paintMeter (level, 450);
        for (int i = 0; i < 16; ++i)
        {
            const auto expected = i < expectedLit ? litColour (i) : unlitOnBlack;
            for (int x : { 0, 14, 27 })
                ASSERT_TRUE (pixels::near (image.getPixelAt (x, segmentMiddle (i, 450)), expected, 1))
                    << level << " dB, segment " << i << ", x " << x << ": "
                    << image.getPixelAt (x, segmentMiddle (i, 450)).toDisplayString (true);
        }
    }

    pixels::keep (paintMeter (-4.0f, 450), "meter-minus-4dB");
}

TEST (LadderMeter, SegmentGeometryAtTheEditorsSizes)
{
    struct Case
    {
        int height, segment, blackRowsAtTop;
    };
    const Case cases[] = { { 450, 27, 3 }, { 390, 23, 7 }, { 850, 52, 3 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (VantrelLadderMeter::segmentHeight (c.height), c.segment);
        const auto image = paintMeter (0.0f, c.height);

        // Walk the column from the top: black rows, then 16 segments separated by 1-px black gaps,
        // the last one ending on the bottom row.
        int y = 0;
        for (; y < c.blackRowsAtTop; ++y)
            ASSERT_EQ (image.getPixelAt (5, y), juce::Colours::black) << c.height << " row " << y;

        for (int i = 15; i >= 0; --i)
        {
            for (int row = 0; row < c.segment; ++row, ++y)
                ASSERT_EQ (image.getPixelAt (5, y), litColour (i)) << c.height << " segment " << i << " row " << y;
            if (i > 0)
            {
                ASSERT_EQ (image.getPixelAt (5, y), juce::Colours::black) << c.height << " gap above segment " << i - 1;
                ++y;
            }
        }
        EXPECT_EQ (y, c.height);
    }
}

TEST (LadderMeter, ShortMetersUseOnePixelSegmentsAndClipTheRest)
{
    const auto image = paintMeter (0.0f, 20, 10);
    EXPECT_EQ (VantrelLadderMeter::segmentHeight (20), 1);
    EXPECT_EQ (VantrelLadderMeter::segmentHeight (30), 1);
    EXPECT_EQ (VantrelLadderMeter::segmentHeight (31), 1);
    EXPECT_EQ (VantrelLadderMeter::segmentHeight (47), 2);

    // Pitch 2 from the bottom row: segment i at row 19 - 2i; ten segments fit, the rest are clipped.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (image.getPixelAt (3, 19 - 2 * i), litColour (i)) << i;
        EXPECT_EQ (image.getPixelAt (3, 18 - 2 * i), juce::Colours::black) << i;
    }
}

TEST (LadderMeter, AccentSegmentsFollowTheLatestLookAndFeel)
{
    {
        VantrelLookAndFeel green ({ juce::Colour (0xff00ff00), juce::Colour (0xff008800), juce::Colour (0xff00cc00) });
        EXPECT_EQ (paintMeter (0.0f, 450).getPixelAt (4, segmentMiddle (0, 450)), juce::Colour (0xff00ff00));
    }
    // Destroying a look and feel does not restore the accents: the last triple stays.
    EXPECT_EQ (paintMeter (0.0f, 450).getPixelAt (4, segmentMiddle (0, 450)), juce::Colour (0xff00ff00));

    VantrelLookAndFeel lookAndFeel (amber);
    EXPECT_EQ (paintMeter (0.0f, 450).getPixelAt (4, segmentMiddle (0, 450)), juce::Colour (0xffffc46a));
    EXPECT_EQ (paintMeter (0.0f, 450).getPixelAt (4, segmentMiddle (12, 450)), juce::Colour (0xffffff00));
    EXPECT_EQ (paintMeter (0.0f, 450).getPixelAt (4, segmentMiddle (15, 450)), juce::Colour (0xffff5a36));
}
