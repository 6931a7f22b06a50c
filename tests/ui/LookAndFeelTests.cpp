#include "support/Pixels.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/VantrelLookAndFeel.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    const AccentColours amber { juce::Colour (0xffffc46a), juce::Colour (0xffd9862b), juce::Colour (0xffe8a65c) };
    bool painted (juce::Colour c) { return c.getAlpha() != 0; }

    struct LookAndFeelTest : public ::testing::Test
    {
        VantrelLookAndFeel lf { amber };
    };

    juce::Typeface::Ptr embedded (const char* data, int size) { return juce::Typeface::createSystemTypefaceFor (data, (size_t) size); }

    // Relative luminance and contrast ratio as the web's accessibility guidelines define them:
    // body text wants 4.5:1 against its background, outlines and other marks 3:1.
    double luminance (juce::Colour c)
    {
        auto linear = [] (float v) { return v <= 0.03928f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear (c.getFloatRed()) + 0.7152 * linear (c.getFloatGreen()) + 0.0722 * linear (c.getFloatBlue());
    }

    double contrast (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    }
}

// Whatever the accent, every text is legible on the background it is drawn on and every outline
// stands out from what it outlines; lit buttons and the menu's highlight take the accent.
TEST_F (LookAndFeelTest, TextAndOutlinesContrastWithTheirBackgroundsForEitherAccent)
{
    EXPECT_EQ (Palette::accent, amber.main);
    EXPECT_EQ (Palette::accentBright, amber.bright);
    EXPECT_EQ (Palette::accentSoft, amber.soft);

    const AccentColours blueAccents { juce::Colour (0xffa6f0ff), juce::Colour (0xff3d7bff), juce::Colour (0xff7fa8ff) };
    for (const auto& accents : { amber, blueAccents })
    {
        VantrelLookAndFeel look (accents);
        EXPECT_EQ (Palette::accent, accents.main);
        EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), accents.main);

        struct Pair
        {
            const char* what;
            juce::Colour foreground, background;
            double minimum;
        };
        const auto colour = [&look] (int id) { return look.findColour (id); };
        const Pair pairs[] = {
            { "label", colour (juce::Label::textColourId), colour (juce::ResizableWindow::backgroundColourId), 4.5 },
            { "combo box text", colour (juce::ComboBox::textColourId), colour (juce::ComboBox::backgroundColourId), 4.5 },
            { "combo box outline", colour (juce::ComboBox::outlineColourId), colour (juce::ComboBox::backgroundColourId), 3.0 },
            { "menu text", colour (juce::PopupMenu::textColourId), colour (juce::PopupMenu::backgroundColourId), 4.5 },
            { "value box text", colour (juce::Slider::textBoxTextColourId), colour (juce::Slider::textBoxBackgroundColourId), 4.5 },
            { "value box outline", colour (juce::Slider::textBoxOutlineColourId), colour (juce::Slider::textBoxBackgroundColourId), 3.0 },
            { "button text", colour (juce::TextButton::textColourOffId), Palette::panel, 4.5 },
            { "lit button text", colour (juce::TextButton::textColourOnId), accents.main, 4.5 },
        };
        for (const auto& p : pairs)
            EXPECT_GE (contrast (p.foreground, p.background), p.minimum) << p.what << " with accent " << accents.main.toString();
    }
}

// Every embedded typeface draws each character the editor shows in it (capitals with the accents of
// the Spanish labels, digits, the units' and captions' signs) as a glyph of its own: nothing is
// blank, and nothing is the box a typeface draws for a character it lacks.
TEST_F (LookAndFeelTest, EmbeddedTypefacesDrawEveryCharacterTheEditorUses)
{
    const std::pair<const char*, juce::Typeface::Ptr> typefaces[] = {
        { "Chakra Petch", embedded (BinaryData::ChakraPetchRegular_ttf, BinaryData::ChakraPetchRegular_ttfSize) },
        { "Chakra Petch Bold", embedded (BinaryData::ChakraPetchBold_ttf, BinaryData::ChakraPetchBold_ttfSize) },
        { "VT323", embedded (BinaryData::VT323Regular_ttf, BinaryData::VT323Regular_ttfSize) },
    };
    const auto characters =
        juce::String (juce::CharPointer_UTF8 ("ABCDEFGHIJKLMNOPQRSTUVWXYZ\xc3\x81\xc3\x89\xc3\x8d\xc3\x93\xc3\x9a\xc3\x91"
                                              "0123456789%#.,:-+()"));

    for (const auto& [name, typeface] : typefaces)
    {
        ASSERT_NE (typeface, nullptr) << name;
        const auto font = Fonts::make (typeface, 28.0f);
        auto draw = [&font] (juce::juce_wchar c)
        {
            return pixels::render (40, 40,
                                   [&] (juce::Graphics& g)
                                   {
                                       g.setColour (juce::Colours::white);
                                       g.setFont (font);
                                       g.drawSingleLineText (juce::String::charToString (c), 6, 32);
                                   });
        };

        // A private-use character no typeface maps: what this one draws for a missing glyph.
        const auto missing = draw (0xe000);
        for (int i = 0; i < characters.length(); ++i)
        {
            const auto c = characters[i];
            const auto image = draw (c);
            EXPECT_GT (pixels::countPixels (image, [] (juce::Colour pixel) { return pixel.getAlpha() > 128; }), 0)
                << name << ": '" << juce::String::charToString (c) << "' draws nothing";
            EXPECT_FALSE (pixels::identical (image, missing)) << name << ": '" << juce::String::charToString (c) << "' is missing";
        }
    }
}

TEST_F (LookAndFeelTest, FontsForLabelsButtonsBoxesAndFigures)
{
    juce::Label label;
    juce::TextButton button;
    juce::ComboBox box;

    EXPECT_EQ (lf.getLabelFont (label).getTypefaceName(), "Chakra Petch");
    EXPECT_FLOAT_EQ (lf.getLabelFont (label).getHeight(), 15.0f);
    EXPECT_EQ (lf.getTextButtonFont (button, 40).getTypefaceName(), "VT323");
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 40).getHeight(), 18.0f);
    EXPECT_EQ (lf.getComboBoxFont (box).getTypefaceName(), "VT323");
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 20.0f);
    EXPECT_EQ (lf.getMonoFont (27.0f).getTypefaceName(), "VT323");
    EXPECT_FLOAT_EQ (lf.getMonoFont (27.0f).getHeight(), 27.0f);

    // A null typeface falls back to the default face at the height asked for.
    EXPECT_FLOAT_EQ (Fonts::make (nullptr, 13.0f).getHeight(), 13.0f);
}

TEST_F (LookAndFeelTest, LabelsAreDrawnInChakraPetchAtFifteenPixelsWhateverTheirFont)
{
    const auto labelText = juce::String (juce::CharPointer_UTF8 ("RETROALIMENTACI\xc3\x93N 85 %"));

    auto drawLabel = [&] (juce::LookAndFeel& lookAndFeel, juce::Font font)
    {
        juce::Label label ({}, labelText);
        label.setLookAndFeel (&lookAndFeel);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, Palette::text);
        label.setSize (260, 30);
        auto image = pixels::render (label, Palette::bg);
        label.setLookAndFeel (nullptr);
        return image;
    };

    // The plain framework look draws a label in the label's own font, so it shows what Chakra
    // Petch at 15 px looks like.
    juce::LookAndFeel_V4 plain;
    const auto chakra15 = Fonts::make (embedded (BinaryData::ChakraPetchRegular_ttf, BinaryData::ChakraPetchRegular_ttfSize), 15.0f);
    const auto expected = drawLabel (plain, chakra15);
    const auto small = drawLabel (plain, Fonts::make (nullptr, 11.0f));
    const auto ours = drawLabel (lf, Fonts::make (nullptr, 11.0f));

    EXPECT_TRUE (pixels::identical (ours, expected));
    EXPECT_FALSE (pixels::identical (ours, small));
    EXPECT_GT (pixels::countPixels (ours, [] (juce::Colour c) { return c.getBrightness() > 0.5f; }), 50);
    pixels::keep (ours, "label-chakra-15");
}

TEST_F (LookAndFeelTest, ButtonBackgroundsForPressedHoveredAndIdle)
{
    juce::TextButton button ("OK");
    button.setSize (60, 30);

    struct Case
    {
        bool highlighted, down;
        juce::Colour fill;
    };
    const Case cases[] = { { false, false, Palette::panel },
                           { true, false, Palette::panel.brighter (0.2f) },
                           { false, true, Palette::accent },
                           { true, true, Palette::accent } };

    for (const auto& c : cases)
    {
        const auto image =
            pixels::render (60, 30,
                            [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down); });
        EXPECT_EQ (image.getPixelAt (30, 15), c.fill) << c.highlighted << c.down;
        EXPECT_EQ (image.getPixelAt (0, 15), Palette::dim);
        EXPECT_EQ (image.getPixelAt (59, 29), Palette::dim);
    }
}

TEST_F (LookAndFeelTest, ToggleShowsASteadyBypassLampOrAPulsingRecordLamp)
{
    juce::ToggleButton toggle ("ignored text");
    toggle.setSize (130, 30);

    auto caption = [&] (const juce::String& word, juce::Colour colour)
    {
        return pixels::render (130, 30,
                               [&] (juce::Graphics& g)
                               {
                                   g.setColour (colour);
                                   g.setFont (lf.getMonoFont (18.0f));
                                   g.drawText (word, juce::Rectangle<float> (34.0f, 0.0f, 88.0f, 30.0f), juce::Justification::centredLeft,
                                               true);
                               });
    };
    const juce::Rectangle<int> captionArea (31, 0, 99, 30);

    for (bool on : { true, false })
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        const auto image = pixels::render (130, 30, [&] (juce::Graphics& g) { lf.drawToggleButton (g, toggle, false, false); });
        const auto lamp = image.getPixelAt (15, 15);

        if (on)
        {
            EXPECT_EQ (lamp, Palette::dim);
        }
        else
        {
            EXPECT_TRUE (pixels::near (lamp.withAlpha (1.0f), Palette::warn, 6)) << lamp.toDisplayString (true);
            EXPECT_GE (lamp.getAlpha(), 25);
        }

        // The lamp ellipse is the 30 x 30 square reduced by 5.
        EXPECT_EQ (image.getPixelAt (3, 15).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (15, 3).getAlpha(), 0);

        const auto expected = caption (on ? "BYPASS" : "REC", on ? Palette::dim : Palette::text);
        EXPECT_TRUE (pixels::identical (image.getClippedImage (captionArea), expected.getClippedImage (captionArea))) << on;
        EXPECT_GT (pixels::countPixels (image, painted, captionArea), 20);
        pixels::keep (image, on ? "toggle-on" : "toggle-off");
    }
}

TEST_F (LookAndFeelTest, ComboBoxPanelOutlineAndArrow)
{
    juce::ComboBox box;
    box.setSize (150, 30);
    const auto image = pixels::render (150, 30, [&] (juce::Graphics& g) { lf.drawComboBox (g, 150, 30, false, 0, 0, 0, 0, box); });

    EXPECT_EQ (image.getPixelAt (60, 15), Palette::panel);
    EXPECT_EQ (image.getPixelAt (0, 15), Palette::dim); // not hovered
    EXPECT_EQ (image.getPixelAt (141, 14), Palette::accentBright);
    EXPECT_EQ (image.getPixelAt (141, 21), Palette::panel); // below the 7-px point
    EXPECT_EQ (image.getPixelAt (131, 14), Palette::panel); // left of the 8-px base

    // A narrow box keeps its arrow inside.
    const auto narrow = pixels::render (12, 30, [&] (juce::Graphics& g) { lf.drawComboBox (g, 12, 30, false, 0, 0, 0, 0, box); });
    EXPECT_EQ (narrow.getPixelAt (6, 14), Palette::accentBright);
}

TEST_F (LookAndFeelTest, FaderDrawsAZeroLineOnlyForRangesAcrossZero)
{
    struct Case
    {
        double minimum, maximum;
        bool zeroLine;
        int zeroRow;
    };
    const Case cases[] = {
        { -10.0, 10.0, true, 100 }, { -10.0, 30.0, true, 150 }, { 0.0, 1.0, false, 0 }, { 0.0, 10.0, false, 0 }, { -5.0, 0.0, false, 0 }
    };

    for (const auto& c : cases)
    {
        juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        fader.setRange (c.minimum, c.maximum);
        fader.setSize (40, 200);

        // Thumb near the top, so the rows below it show the well, the fill and any zero line.
        const auto image = pixels::render (
            40, 200,
            [&] (juce::Graphics& g) { lf.drawLinearSlider (g, 0, 0, 40, 200, 30.0f, 200.0f, 0.0f, juce::Slider::LinearVertical, fader); },
            juce::Colours::black);

        // A 1-px line on a row boundary covers the two rows it straddles by half each.
        const auto halfLine = pixels::over (Palette::dim.withAlpha (0.4f), juce::Colours::black);
        const auto notBlack = [] (juce::Colour px) { return px != juce::Colours::black; };

        if (c.zeroLine)
        {
            for (int row : { c.zeroRow - 1, c.zeroRow })
                for (int x : { 0, 3, 39 })
                    EXPECT_TRUE (pixels::near (image.getPixelAt (x, row), halfLine, 3))
                        << c.minimum << " " << c.maximum << ", row " << row << ": " << image.getPixelAt (x, row).toDisplayString (true);
        }
        EXPECT_EQ (pixels::countPixels (image, notBlack, { 3, 50, 1, 150 }), c.zeroLine ? 2 : 0) << c.minimum << " " << c.maximum;

        // The value fill runs from the thumb down to the minimum end, in the 6-px well.
        EXPECT_TRUE (pixels::near (image.getPixelAt (20, 190), Palette::accent, 8));
        EXPECT_EQ (image.getPixelAt (14, 190), juce::Colours::black);
    }
}

TEST_F (LookAndFeelTest, RotaryKnobGeometry)
{
    juce::Slider knob;
    const float start = -2.4f, end = 2.4f;

    // The radius comes from the smaller side and the knob sits in the middle of its box.
    const auto tall = pixels::render (20, 100, [&] (juce::Graphics& g) { lf.drawRotarySlider (g, 0, 0, 20, 100, 0.3f, start, end, knob); });
    const auto square =
        pixels::render (20, 100, [&] (juce::Graphics& g) { lf.drawRotarySlider (g, 0, 40, 20, 20, 0.3f, start, end, knob); });
    EXPECT_TRUE (pixels::identical (tall, square));

    // A big knob (r = 147) at half travel: 21 ticks, the arc up to the pointer, nothing past it.
    const auto image =
        pixels::render (300, 300, [&] (juce::Graphics& g) { lf.drawRotarySlider (g, 0, 0, 300, 300, 0.5f, start, end, knob); });
    const float cx = 150.0f, cy = 150.0f, r = 147.0f;
    auto at = [&] (float distance, float angle)
    { return image.getPixelAt ((int) std::round (cx + distance * std::sin (angle)), (int) std::round (cy - distance * std::cos (angle))); };

    // Ticks are 1-px antialiased lines, so look at the 3 x 3 pixels around each point.
    auto strongestAround = [&] (float distance, float angle)
    {
        const auto x = (int) std::round (cx + distance * std::sin (angle)), y = (int) std::round (cy - distance * std::cos (angle));
        int strongest = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                strongest = std::max (strongest, (int) image.getPixelAt (x + dx, y + dy).getAlpha());
        return strongest;
    };

    for (int i = 0; i <= 20; ++i)
    {
        const auto a = start + (float) i / 20.0f * (end - start);
        EXPECT_GT (strongestAround (0.92f * r, a), 60) << "tick " << i;
        if (i < 20)
        {
            EXPECT_EQ (strongestAround (0.92f * r, a + (end - start) / 40.0f), 0) << "between ticks " << i;
        }
    }

    EXPECT_TRUE (pixels::near (at (0.78f * r, start + 0.05f), Palette::accent, 30)) << at (0.78f * r, start + 0.05f).toDisplayString (true);
    EXPECT_GT (at (0.78f * r, -0.2f).getAlpha(), 200);
    EXPECT_EQ (at (0.78f * r, 0.3f).getAlpha(), 0);
    EXPECT_EQ (at (0.78f * r, end - 0.05f).getAlpha(), 0);

    // The pointer points straight up at half travel, in the bright accent over the body.
    EXPECT_TRUE (pixels::near (at (0.3f * r, 0.0f), Palette::accentBright.interpolatedWith (Palette::accentSoft, 0.5f), 20))
        << at (0.3f * r, 0.0f).toDisplayString (true);
    EXPECT_FALSE (pixels::near (at (0.3f * r, 0.5f), Palette::accentBright, 60));
    pixels::keep (image, "rotary-half");

    // At the start the arc has no sweep.
    const auto atStart =
        pixels::render (300, 300, [&] (juce::Graphics& g) { lf.drawRotarySlider (g, 0, 0, 300, 300, 0.0f, start, end, knob); });
    EXPECT_EQ (atStart
                   .getPixelAt ((int) std::round (cx + 0.78f * r * std::sin (start + 0.3f)),
                                (int) std::round (cy - 0.78f * r * std::cos (start + 0.3f)))
                   .getAlpha(),
               0);
}

TEST_F (LookAndFeelTest, TooltipsFlipAroundTheCentreLinesAndStayInside)
{
    const juce::Rectangle<int> editor (0, 0, 980, 600);
    const juce::String tip = juce::CharPointer_UTF8 (
        "Nota ra\xc3\xad"
        "z del acorde");

    const auto topLeft = lf.getTooltipBounds (tip, { 100, 100 }, editor);
    EXPECT_EQ (topLeft.getPosition(), juce::Point<int> (124, 108));
    EXPECT_GT (topLeft.getWidth(), 40);
    EXPECT_GT (topLeft.getHeight(), 14);

    const auto bottomRight = lf.getTooltipBounds (tip, { 900, 550 }, editor);
    EXPECT_EQ (bottomRight.withZeroOrigin(), topLeft.withZeroOrigin());
    EXPECT_EQ (bottomRight.getRight(), 900 - 12);
    EXPECT_EQ (bottomRight.getBottom(), 550 - 6);

    // Exactly on the centre lines counts as the upper-left part.
    EXPECT_EQ (lf.getTooltipBounds (tip, { 490, 300 }, editor).getPosition(), juce::Point<int> (514, 308));

    // Near an edge it is moved inside; wider than the area, it is cut to the area.
    EXPECT_EQ (lf.getTooltipBounds (tip, { 960, 20 }, editor).getRight(), 960 - 12);
    const auto narrowArea = juce::Rectangle<int> (0, 0, 120, 600);
    const auto cut = lf.getTooltipBounds (juce::String::repeatedString ("palabra ", 30), { 10, 10 }, narrowArea);
    EXPECT_EQ (cut.getX(), 0);
    EXPECT_EQ (cut.getWidth(), 120);

    const auto image = pixels::render (topLeft.getWidth(), topLeft.getHeight(),
                                       [&] (juce::Graphics& g) { lf.drawTooltip (g, tip, topLeft.getWidth(), topLeft.getHeight()); });
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
    EXPECT_TRUE (pixels::near (image.getPixelAt (topLeft.getWidth() / 2, topLeft.getHeight() - 3), Palette::bg.withAlpha (0.98f), 2));
    EXPECT_GT (pixels::countPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.6f; },
                                    { 9, 6, topLeft.getWidth() - 18, topLeft.getHeight() - 12 }),
               20);
    pixels::keep (image, "tooltip");
}
