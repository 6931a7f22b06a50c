#include "support/Pixels.h"
#include "ui/Faceplate.h"
#include "ui/Palette.h"
#include "ui/VantrelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Rectangle<float> window { 0.0f, 0.0f, 980.0f, 600.0f };
    bool painted (juce::Colour c) { return c.getAlpha() != 0; }
}

TEST (Faceplate, ScrewsSitInThirteenPixelSquaresAtTheInset)
{
    const auto image = pixels::render (980, 600, [] (juce::Graphics& g) { drawCornerScrews (g, window, 12.0f); });

    const juce::Rectangle<int> squares[] = { { 12, 12, 13, 13 }, { 955, 12, 13, 13 }, { 12, 575, 13, 13 }, { 955, 575, 13, 13 } };

    int inside = 0;
    for (const auto& square : squares)
    {
        // Lit metal up and to the left of the centre, the dark cross through it.
        EXPECT_GT (image.getPixelAt (square.getX() + 4, square.getY() + 2).getBrightness(),
                   image.getPixelAt (square.getX() + 9, square.getY() + 11).getBrightness() + 0.05f);
        EXPECT_EQ (image.getPixelAt (square.getX() + 6, square.getY() + 6).getAlpha(), 255);
        EXPECT_LT (image.getPixelAt (square.getX() + 6, square.getY() + 6).getBrightness(), 0.03f); // the cross
        inside += pixels::countPixels (image, painted, square.expanded (1));
    }

    // Nothing is painted outside the four squares (and the outline's half-pixel antialiasing).
    EXPECT_EQ (pixels::countPixels (image, painted), inside);
    EXPECT_GT (inside, 4 * 100);
    pixels::keep (image, "faceplate-screws");
}

TEST (Faceplate, PlateLeavesItsRoundedCornersUnpainted)
{
    const auto image = pixels::render (980, 600, [] (juce::Graphics& g) { drawFaceplate (g, window, 14.0f); });

    for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (979, 0), juce::Point<int> (0, 599), juce::Point<int> (979, 599) })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();

    // Opaque inside; the outline colour on the edges; lighter at the top than in the flat lower part.
    EXPECT_EQ (image.getPixelAt (490, 300).getAlpha(), 255);
    EXPECT_TRUE (pixels::near (image.getPixelAt (490, 599), juce::Colour (0xff2a2e3d), 40));
    EXPECT_TRUE (pixels::near (image.getPixelAt (200, 560), juce::Colour (0xff14161f), 1));
    EXPECT_TRUE (pixels::near (image.getPixelAt (200, 400), juce::Colour (0xff14161f), 1));
    EXPECT_GT (image.getPixelAt (700, 20).getBrightness(), image.getPixelAt (200, 560).getBrightness());

    // The sheen brightens the diagonal a little against a point the same height off it.
    EXPECT_GT (image.getPixelAt (490, 300).getBrightness(), image.getPixelAt (150, 300).getBrightness() - 0.001f);
    pixels::keep (image, "faceplate-plate");
}

TEST (Faceplate, SideRailsStraddleTheEdgesFromTenPixelsDown)
{
    const auto image = pixels::render (980, 600, [] (juce::Graphics& g) { drawSideRails (g, window); });

    // Only the inner 8 px of each 16-px strip are on the window (the outline's antialiasing touches
    // one more column); the strip runs from row 10 to row 590.
    for (int x : { 0, 4, 6, 973, 976, 979 })
    {
        EXPECT_GE (image.getPixelAt (x, 11).getAlpha(), 240) << x;
        EXPECT_GE (image.getPixelAt (x, 300).getAlpha(), 240) << x;
        EXPECT_GE (image.getPixelAt (x, 588).getAlpha(), 240) << x;
    }
    EXPECT_EQ (pixels::paintedBounds (image.getClippedImage ({ 0, 0, 490, 600 })), juce::Rectangle<int> (0, 9, 9, 583));
    EXPECT_EQ (pixels::countPixels (image, painted, { 9, 0, 962, 600 }), 0);
    EXPECT_EQ (pixels::countPixels (image, painted, { 0, 0, 980, 9 }), 0);

    // The last slot starts at row 589, above the strip's bottom, and runs three rows past it.
    EXPECT_EQ (pixels::countPixels (image, painted, { 0, 592, 980, 8 }), 0);
    EXPECT_EQ (image.getPixelAt (0, 591), juce::Colour (0xff1c1f2b));

    // Slots: three rows of slot colour every six rows, on the rail's dark body.
    EXPECT_EQ (image.getPixelAt (3, 13 + 60), juce::Colour (0xff1c1f2b));
    EXPECT_EQ (image.getPixelAt (3, 16 + 60), juce::Colour (0xff0a0b10));
    pixels::keep (image, "faceplate-rails");
}

TEST (Faceplate, PanelsAreTintedWithTheAccentOrFaintlyWhite)
{
    VantrelLookAndFeel lookAndFeel ({ juce::Colour (0xffffc46a), juce::Colour (0xffd9862b), juce::Colour (0xffe8a65c) });
    const juce::Colour base (0xff14161f);
    const juce::Rectangle<float> area { 20.0f, 20.0f, 200.0f, 100.0f };

    struct Case
    {
        bool accented;
        juce::Colour fill, outline;
    };
    const Case cases[] = {
        { true, Palette::accent.withAlpha (0.1f), Palette::accent.withAlpha (0.3f) },
        { false, juce::Colours::white.withAlpha (0.015f), juce::Colour (0xff2a2e3d) },
    };

    for (const auto& c : cases)
    {
        const auto image = pixels::render (
            240, 140, [&] (juce::Graphics& g) { drawPanel (g, area, c.accented, 8.0f); }, base);

        EXPECT_TRUE (pixels::near (image.getPixelAt (120, 70), pixels::over (c.fill, base), 1)) << c.accented;

        // The left edge's middle: the outline over the fill and the edge shadow.
        const auto edge = image.getPixelAt (20, 70);
        EXPECT_TRUE (
            pixels::near (edge,
                          pixels::over (c.outline, pixels::over (juce::Colours::black.withAlpha (0.35f), pixels::over (c.fill, base))), 12))
            << c.accented << " " << edge.toDisplayString (true);

        // Outside the panel nothing changes.
        EXPECT_EQ (image.getPixelAt (10, 70), base);
        EXPECT_EQ (image.getPixelAt (230, 70), base);
        pixels::keep (image, c.accented ? "panel-accented" : "panel-plain");
    }
}
